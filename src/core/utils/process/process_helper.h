#pragma once

#include "core/utils/process/process_output.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace korvel {

class ProcessAnswer;
class ProcessCancellation;

using ProcessEnvironment = QMap<QString, QString>;

// A run that ended by itself; a non-zero exit code is a normal result. A
// process ended by a signal reports the signal number negated.
struct ProcessResult {
    qint64 pid = 0;
    int exitCode = 0;
    QString stdoutText;
    QString stderrText;
};

struct ProcessRunOptions {
    std::optional<QString> workingDirectory;
    std::optional<ProcessEnvironment> environment;
    ProcessEncoding stdoutEncoding = ProcessEncoding::utf8;
    ProcessEncoding stderrEncoding = ProcessEncoding::utf8;
    qint64 maxCapturedOutputBytes = 33'554'432;
};

struct ProcessTimeoutRunOptions {
    std::shared_ptr<ProcessCancellation> cancellation;
    std::optional<ProcessEnvironment> environment;
    // Called once before any output is collected; what it throws is swallowed.
    std::function<void(QProcess&)> onStarted;
    // Gets every line of standard output, which is then neither kept nor counted.
    std::function<void(const QString&)> onStdoutLine;
    ProcessEncoding stdoutEncoding = ProcessEncoding::utf8;
    ProcessEncoding stderrEncoding = ProcessEncoding::utf8;
    // Set in the child before exec, so the tool never runs a moment at full priority.
    bool lowerPriority = false;
    // Ends the run as soon as the kept standard output is a complete answer,
    // which then stands for the run's success: the result has exit code 0
    // and what both streams held, and the process, left to end by itself, is
    // awaited apart (and killed with its group if it lingers).
    std::shared_ptr<const ProcessAnswer> answer;
};

// The one runner of external executables. Nothing goes through a shell; each
// child gets its own process group, and a run that is given up is killed with
// every process it started and awaited until it has ended.
class ProcessHelper final {
public:
    static constexpr qint64 maxCapturedOutputBytes = 33'554'432;

    // A started process whose streams and exit the caller consumes itself.
    // Throws ProcessStartException when it cannot be started.
    static QCoro::Task<std::unique_ptr<QProcess>> start(const QString& executable,
                                                        const QStringList& arguments,
                                                        std::optional<ProcessEnvironment> environment = {},
                                                        std::optional<QString> workingDirectory = {});

    static QCoro::Task<ProcessResult> runDirect(QString executable, QStringList arguments,
                                                ProcessRunOptions options = {});

    static QCoro::Task<ProcessResult> runDirectWithTimeout(QString executable, QStringList arguments,
                                                           std::chrono::milliseconds timeLimit,
                                                           ProcessTimeoutRunOptions options = {});

    // Desktop operations through the freedesktop opener; each waits at most
    // 5 s for the opener to end and leaves it running past that.
    static QCoro::Task<> openDirectoryInFileManager(QString folderPath);
    // Opens the folder that holds the file.
    static QCoro::Task<> revealInFileManager(QString filePath);
    // The path reaches the opener through "KORVEL_OPEN_FILE" only, never as command text.
    static QCoro::Task<> openFileWithSystem(QString filePath);
};

} // namespace korvel
