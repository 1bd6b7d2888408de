#pragma once

#include "features/conversion/data/conversion_job_log.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace korvel {

class ConversionEvents;
class ProcessCancellation;
class ProcessWorkAdmissionGate;

// Starts one tool child with piped streams; throws ProcessStartException.
class ConversionProcessStarter {
public:
    virtual ~ConversionProcessStarter() = default;
    virtual QCoro::Task<std::unique_ptr<QProcess>> start(const QString& executable,
                                                         const QStringList& arguments,
                                                         std::optional<QString> workingDirectory) = 0;
};

// The production starter: the process helper, inheriting the environment.
class HelperProcessStarter final : public ConversionProcessStarter {
public:
    QCoro::Task<std::unique_ptr<QProcess>> start(const QString& executable, const QStringList& arguments,
                                                 std::optional<QString> workingDirectory) override;
};

struct TextProcessResult {
    int exitCode = 0;
    QString stdoutText;
    QString stderrText;
};

// What a child run for its result said, as far as it was kept.
struct EngineRunResult {
    int exitCode = 0;
    QString stdoutText;
    QString stderrText;
    // The job was cancelled or its listener left, so the child was stopped.
    bool cancelled = false;
};

struct EngineRunHooks {
    // Called at this interval while the child runs.
    std::function<void()> tick;
    std::chrono::milliseconds tickEvery{500};
    // Each line of standard error, as it arrives.
    std::function<void(const QString&)> stderrLine;
};

// A child that did not confirm its exit; a hard failure, never a cancellation.
class ExitUnconfirmedError final : public std::runtime_error {
public:
    explicit ExitUnconfirmedError(const QString& cause);
};

// A text run that passed its time limit.
class ConversionTimeoutError final : public std::runtime_error {
public:
    explicit ConversionTimeoutError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// The one starter of the engine's child processes: every child holds an
// output permit of the gate while it lives, each job has at most one running
// child, which a cancel stops, and each job keeps its tool log.
class ConversionProcessRunner final : public QObject {
    Q_OBJECT
public:
    // Standard error of ffmpeg arrives as lines of at most this length.
    static constexpr qsizetype kMaxLineLength = 16 * 1024;

    ConversionProcessRunner(std::shared_ptr<ConversionProcessStarter> starter,
                            std::shared_ptr<ProcessWorkAdmissionGate> gate, QObject* parent = nullptr);
    ~ConversionProcessRunner() override;

    // Throws ProcessCancelledException when the job is cancelled before the child runs.
    QCoro::Task<std::unique_ptr<QProcess>> startBudgetedProcess(QString executable, QStringList arguments,
                                                                std::optional<QString> jobId,
                                                                std::optional<QString> workingDirectory = {});
    // One ffmpeg run: progress goes to `events`; the result is the failure
    // text ("Cancelled" for a cancel), none when ffmpeg succeeded.
    QCoro::Task<std::optional<QString>> runFfmpeg(QStringList arguments, QString executable, QString jobId,
                                                  qint64 totalMs, std::optional<QString> workingDirectory,
                                                  std::shared_ptr<ConversionEvents> events);
    // A helper engine of the job, run to its exit: it holds a permit, is the
    // job's child a cancel stops, and is stopped when `leaving` completes.
    QCoro::Task<EngineRunResult> runEngine(QString executable, QStringList arguments, QString jobId,
                                           std::optional<QString> workingDirectory,
                                           std::shared_ptr<ProcessCancellation> leaving, EngineRunHooks hooks);
    // A short tool run for its output; a non-zero exit is returned, not
    // raised, unless its standard error shows a full disk.
    QCoro::Task<TextProcessResult> runTextProcess(QStringList arguments, QString executable, QString label,
                                                  std::chrono::seconds timeout,
                                                  std::optional<QString> jobId = {});
    // Terminate, 2 s, kill, 1 s: whether the exit was seen.
    QCoro::Task<bool> terminateProcess(QPointer<QProcess> process);
    // Waits without limit after a failed kill; throws ExitUnconfirmedError.
    QCoro::Task<> stopAndAwaitExit(QPointer<QProcess> process, QString jobId);
    void cancelConversion(const QString& jobId);

    ConversionJobLog& jobLog() { return m_jobLog; }
    bool isActive(const QString& jobId) const { return m_activeProcesses.contains(jobId); }
    bool isPending(const QString& jobId) const { return m_pendingStarts.contains(jobId); }
    QString explainFailure(const QString& jobId, int exitCode) const;

private:
    void forgetIfCurrent(const QString& jobId, QProcess* process);

    std::shared_ptr<ConversionProcessStarter> m_starter;
    std::shared_ptr<ProcessWorkAdmissionGate> m_gate;
    QHash<QString, std::shared_ptr<ProcessCancellation>> m_pendingStarts;
    QHash<QString, QPointer<QProcess>> m_activeProcesses;
    ConversionJobLog m_jobLog;
};

} // namespace korvel
