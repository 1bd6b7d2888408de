#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <qcorotask.h>

namespace korvel {

// What a finished tool run gave.
struct ToolRunResult {
    enum class Outcome { finished, timedOut, failedToStart, cancelled };
    Outcome outcome = Outcome::finished;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    // Why the program could not be started.
    QString startError;
};

class ProcessCancellation;

// Runs a tool program directly (no shell) with a time limit; the program is
// killed with its whole tree when the limit passes or the run is cancelled.
// A tool that floods more output than the process runner keeps ends as a
// failed run, so it cannot exhaust memory.
class ToolProcessRunner {
public:
    virtual ~ToolProcessRunner() = default;
    virtual QCoro::Task<ToolRunResult> run(QString program, QStringList arguments, std::chrono::milliseconds timeLimit,
                                           std::shared_ptr<ProcessCancellation> cancellation = {}) = 0;
};

// The real runner, over the one process runner of the app.
class QProcessToolRunner final : public ToolProcessRunner {
public:
    QCoro::Task<ToolRunResult> run(QString program, QStringList arguments, std::chrono::milliseconds timeLimit,
                                   std::shared_ptr<ProcessCancellation> cancellation = {}) override;
};

} // namespace korvel
