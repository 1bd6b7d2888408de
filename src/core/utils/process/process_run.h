#pragma once

#include "core/utils/process/process_output.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

namespace korvel {

class ProcessAnswer;
class ProcessCancellation;

// Watches one started process: reads its two streams against the shared
// budget and decides the first of exit, cancellation, exhausted budget and
// time limit.
class ProcessRun final : public QObject {
    Q_OBJECT
public:
    enum class Outcome { undecided, exited, answered, cancelled, cancellationFailed, limit, timedOut };

    struct Options {
        qint64 maxCapturedOutputBytes = 0;
        ProcessEncoding stdoutEncoding = ProcessEncoding::utf8;
        ProcessEncoding stderrEncoding = ProcessEncoding::utf8;
        std::optional<std::chrono::milliseconds> timeLimit;
        std::shared_ptr<ProcessCancellation> cancellation;
        LineSplitter::LineCallback onStdoutLine;
        // Decides the run as answered once the kept standard output is complete.
        std::shared_ptr<const ProcessAnswer> answer;
    };

    ProcessRun(QProcess* process, Options options);

    // Resumes once an outcome is decided.
    QCoro::Task<Outcome> outcome();

    bool budgetExhausted() const { return m_budget.exhausted(); }
    QString stdoutText() const;
    QString stderrText() const;

Q_SIGNALS:
    void decided();

private:
    void readStdout();
    void readStderr();
    bool keep(QByteArray& captured, const QByteArray& chunk, QProcess::ProcessChannel channel);
    void onFinished();
    void decide(Outcome outcome);

    QPointer<QProcess> m_process;
    Options m_options;
    CapturedOutputBudget m_budget;
    std::optional<LineSplitter> m_lines;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QTimer m_timer;
    Outcome m_outcome = Outcome::undecided;
};

} // namespace korvel
