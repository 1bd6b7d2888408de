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

// Cancels the runs that were handed it.
class ToolRunCancellation {
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // Called once on cancel; replaced by each new run.
    void setOnCancel(std::function<void()> action);

private:
    bool m_cancelled = false;
    std::function<void()> m_onCancel;
};

// Runs a tool program directly (no shell) with a time limit; the program is
// killed when the limit passes or the run is cancelled. Output beyond the cap
// is discarded so a flooding tool cannot exhaust memory.
class ToolProcessRunner {
public:
    virtual ~ToolProcessRunner() = default;
    virtual QCoro::Task<ToolRunResult> run(QString program, QStringList arguments, std::chrono::milliseconds timeLimit,
                                           std::shared_ptr<ToolRunCancellation> cancellation = {}) = 0;
};

class QProcessToolRunner final : public ToolProcessRunner {
public:
    static constexpr qsizetype outputCap = 1 << 20;

    QCoro::Task<ToolRunResult> run(QString program, QStringList arguments, std::chrono::milliseconds timeLimit,
                                   std::shared_ptr<ToolRunCancellation> cancellation = {}) override;
};

} // namespace korvel
