#include "core/binaries/tool_process_runner.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <qcorosignal.h>

namespace korvel {

void ToolRunCancellation::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (auto action = std::exchange(m_onCancel, {}))
        action();
}

void ToolRunCancellation::setOnCancel(std::function<void()> action) { m_onCancel = std::move(action); }

namespace {
void appendCapped(QByteArray& target, const QByteArray& chunk)
{
    const qsizetype room = QProcessToolRunner::outputCap - target.size();
    if (room > 0)
        target.append(chunk.left(room));
}
} // namespace

QCoro::Task<ToolRunResult> QProcessToolRunner::run(QString program, QStringList arguments,
                                                   std::chrono::milliseconds timeLimit,
                                                   std::shared_ptr<ToolRunCancellation> cancellation)
{
    ToolRunResult result;
    if (cancellation && cancellation->isCancelled()) {
        result.outcome = ToolRunResult::Outcome::cancelled;
        co_return result;
    }
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    QProcess* raw = process.get();
    QObject::connect(raw, &QProcess::readyReadStandardOutput, raw,
                     [raw, &result] { appendCapped(result.standardOutput, raw->readAllStandardOutput()); });
    QObject::connect(raw, &QProcess::readyReadStandardError, raw,
                     [raw, &result] { appendCapped(result.standardError, raw->readAllStandardError()); });

    bool timedOut = false;
    bool cancelled = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, raw, [raw, &timedOut] {
        timedOut = true;
        raw->kill();
    });
    if (cancellation) {
        cancellation->setOnCancel([raw, &cancelled] {
            cancelled = true;
            raw->kill();
        });
    }

    raw->start(QIODevice::ReadOnly);
    while (raw->state() == QProcess::Starting)
        co_await qCoro(raw, &QProcess::stateChanged);
    if (raw->state() == QProcess::NotRunning && raw->error() == QProcess::FailedToStart) {
        if (cancellation)
            cancellation->setOnCancel({});
        result.outcome = cancelled ? ToolRunResult::Outcome::cancelled : ToolRunResult::Outcome::failedToStart;
        result.startError = raw->errorString();
        co_return result;
    }
    limit.start(timeLimit);
    if (raw->state() != QProcess::NotRunning)
        co_await qCoro(raw, &QProcess::finished);
    limit.stop();
    if (cancellation)
        cancellation->setOnCancel({});
    appendCapped(result.standardOutput, raw->readAllStandardOutput());
    appendCapped(result.standardError, raw->readAllStandardError());
    if (cancelled)
        result.outcome = ToolRunResult::Outcome::cancelled;
    else if (timedOut)
        result.outcome = ToolRunResult::Outcome::timedOut;
    else if (raw->exitStatus() == QProcess::CrashExit)
        result.exitCode = -1;
    else
        result.exitCode = raw->exitCode();
    co_return result;
}

} // namespace korvel
