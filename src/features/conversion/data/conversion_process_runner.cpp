/*
 * Runs external tools as child processes for conversion jobs, from the wait for a gate permit to
 * the exit code. A start is listed as pending under its job, then as active, and a cancel acts on
 * whichever entry it finds. The ffmpeg, engine and text runs share that start and differ in how
 * they read output and report the end. Taking the active entry away is what tells a run that it
 * was cancelled, so a run reads the table before it clears its own entry. Since the runner can be
 * destroyed while a coroutine is suspended, its members are touched after a wait only once the
 * lifetime check has passed.
 */
#include "features/conversion/data/conversion_process_runner.h"

#include "core/errors/app_exception.h"
#include "core/errors/conversion_disk_full.h"
#include "core/logging/app_logger.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/exit_wait.h"
#include "core/utils/process/latch.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"
#include "core/utils/process/process_output.h"
#include "core/utils/process/process_run.h"
#include "core/utils/process/process_tree.h"
#include "features/conversion/data/conversion_events.h"

#include <QTimer>
#include <csignal>
#include <sys/types.h>

namespace korvel {

namespace {

using namespace std::chrono_literals;

// Together these bound terminateProcess to about three seconds: terminate at 0 s, kill at 2 s,
// give up at 3 s.
constexpr auto kTerminateWait = 2s;
constexpr auto kKillWait = 1s;

// For the log only: arguments are joined without quoting, so one argument "a b" reads like two.
QString commandLine(const QString& executable, const QStringList& arguments) {
    return QStringLiteral("$ ") + executable + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
}

// The whole group gets the signal: a tool that runs helpers of its own ends with them.
void sendTerminate(QProcess& process) {
    // A process that is not running has pid 0, and negating that gives kill(0), which would signal
    // this program's own group. The guard sends that case to QProcess instead, as it does a failed
    // group signal, for instance when the child leads no group.
    const qint64 pid = process.processId();
    if (pid <= 0 || ::kill(-pid_t(pid), SIGTERM) != 0)
        process.terminate();
}

void sendKill(QProcess& process) {
    const qint64 pid = process.processId();
    if (pid > 0)
        process_tree::killTree(pid_t(pid));
    // Sent in both cases: it is the sole kill when there is no pid, and a second one for the
    // direct child after the tree kill.
    process.kill();
}

// Crashes are negated to keep them apart from ordinary exits: a crash with code 9 is reported as
// -9, a normal exit with 9 as 9.
int exitCodeOf(const QProcess& process) {
    return process.exitStatus() == QProcess::CrashExit ? -process.exitCode() : process.exitCode();
}

// Opens once the child has exited and its streams are read to the end.
std::shared_ptr<Latch> exitLatch(QProcess& process) {
    // A process that has already finished will not emit the signal again, so the latch is opened
    // at once; otherwise a waiter would hang. The connection holds its own reference, which keeps
    // the latch alive until it is disconnected or the process is destroyed.
    auto latch = std::make_shared<Latch>();
    if (process.state() == QProcess::NotRunning)
        latch->open();
    else
        QObject::connect(&process, &QProcess::finished, latch.get(), [latch] { latch->open(); });
    return latch;
}

} // namespace

// The references are used inside a coroutine, so the caller must keep both arguments alive until
// the task ends. startBudgetedProcess does so by awaiting it with its own by-value parameters.
QCoro::Task<std::unique_ptr<QProcess>> HelperProcessStarter::start(const QString& executable,
                                                                   const QStringList& arguments,
                                                                   std::optional<QString> workingDirectory) {
    co_return co_await ProcessHelper::start(executable, arguments, std::nullopt, std::move(workingDirectory));
}

ExitUnconfirmedError::ExitUnconfirmedError(const QString& cause)
    : std::runtime_error((QStringLiteral("Child exit unconfirmed: ") + cause).toStdString()) {}

// The gate may be null, in which case children start without a permit. The starter is called
// unchecked and must be set.
ConversionProcessRunner::ConversionProcessRunner(std::shared_ptr<ConversionProcessStarter> starter,
                                                 std::shared_ptr<ProcessWorkAdmissionGate> gate,
                                                 QObject* parent)
    : QObject(parent)
    , m_starter(std::move(starter))
    , m_gate(std::move(gate)) {}

ConversionProcessRunner::~ConversionProcessRunner() = default;

// The job may have a newer child by the time an older run cleans up. If run A was cancelled and
// run B has registered its own child, A's late call finds B's pointer and leaves it, so B can
// still be cancelled. An entry whose process object is gone is removed whoever asks.
void ConversionProcessRunner::forgetIfCurrent(const QString& jobId, QProcess* process) {
    const auto found = m_activeProcesses.constFind(jobId);
    if (found != m_activeProcesses.constEnd() && (found->isNull() || found->data() == process))
        m_activeProcesses.remove(jobId);
}

QCoro::Task<std::unique_ptr<QProcess>>
ConversionProcessRunner::startBudgetedProcess(QString executable, QStringList arguments,
                                              std::optional<QString> jobId,
                                              std::optional<QString> workingDirectory) {
    const Lifetime life(this);
    // This signal is how cancelConversion reaches a start that has no process yet.
    const auto signal = ProcessCancellation::create();
    if (jobId)
        m_pendingStarts.insert(*jobId, signal);
    // Local copies keep the gate and the starter alive if the runner is destroyed during one of
    // the waits below.
    const auto gate = m_gate;
    const auto starter = m_starter;
    // Ends the pending phase on success and failure alike. The comparison protects a later start
    // of the same job, which would have put its own signal in the table. Because this also
    // completes the signal, the test for a cancel has to come before the call.
    const auto settle = [this, life, jobId, signal] {
        if (life && jobId && m_pendingStarts.value(*jobId) == signal)
            m_pendingStarts.remove(*jobId);
        if (!signal->isCompleted())
            signal->cancel();
    };
    AdmissionLease lease;
    std::unique_ptr<QProcess> child;
    try {
        if (gate)
            lease = co_await gate->acquireOutputPermit(signal, false);
        // Catches a cancel that came during the wait for the permit, before a child is spent on
        // it.
        if (signal->isCompleted())
            throw ProcessCancelledException();
        child = co_await starter->start(executable, arguments, workingDirectory);
    } catch (...) {
        // No child exists on this path, so no exit will hand the permit back.
        if (lease)
            lease->release();
        settle();
        throw;
    }
    if (lease) {
        // The permit belongs to the child now: its exit returns it, not the end of any stream.
        connect(child.get(), &QProcess::finished, child.get(), [lease] { lease->release(); });
    }
    // A cancel during the start itself leaves a running child that nobody wants. It is stopped
    // here before the exception goes out; if the runner is gone too, destroying the QProcess is
    // what kills it.
    if (signal->isCompleted() || !life) {
        settle();
        child->closeReadChannel(QProcess::StandardOutput);
        child->closeReadChannel(QProcess::StandardError);
        if (life && jobId)
            co_await stopAndAwaitExit(child.get(), *jobId);
        else if (life)
            co_await terminateProcess(child.get());
        throw ProcessCancelledException();
    }
    // Registered before the pending entry goes, so that the job is listed in one table or the
    // other throughout and a cancel has something to find.
    if (jobId)
        m_activeProcesses.insert(*jobId, child.get());
    settle();
    co_return child;
}

QCoro::Task<std::optional<QString>>
ConversionProcessRunner::runFfmpeg(QStringList arguments, QString executable, QString jobId, qint64 totalMs,
                                   std::optional<QString> workingDirectory,
                                   std::shared_ptr<ConversionEvents> events) {
    const Lifetime life(this);
    std::unique_ptr<QProcess> child =
        co_await startBudgetedProcess(executable, arguments, jobId, std::move(workingDirectory));
    if (!life)
        co_return QStringLiteral("Cancelled");
    QProcess* process = child.get();
    m_jobLog.append(jobId, commandLine(executable, arguments));
    struct RunState {
        bool diskFull = false;
        bool cancelled = false;
        bool stopping = false;
    };
    // Shared rather than local because stopChild is also connected to the leaving signal, and the
    // disconnect at the end cuts only signals sent by the process.
    const auto state = std::make_shared<RunState>();
    // Starts the stop without waiting for it; the run itself goes on to wait for the exit below.
    // The flag lets several triggers, such as a listener leaving and a cancelled job's next line,
    // lead to one stop from this run.
    const auto stopChild = [this, life, process, jobId, state] {
        if (state->stopping || !life)
            return;
        state->stopping = true;
        detach(stopAndAwaitExit(process, jobId), process);
    };
    LineSplitter lines(
        [this, life, jobId, totalMs, state, events, &stopChild](const QString& line) {
            if (!life || state->cancelled)
                return;
            // Logged and checked for a full disk before the cancel test, so the line that reveals
            // a cancel is still kept. Lines after it are dropped.
            m_jobLog.append(jobId, line);
            if (ConversionDiskFull::matches(line))
                state->diskFull = true;
            // cancelConversion takes the entry out, so a missing one means the job was cancelled.
            if (!m_activeProcesses.contains(jobId)) {
                state->cancelled = true;
                stopChild();
                return;
            }
            if (const auto event = ConversionProgress::parse(line, totalMs))
                events->emitEvent(*event);
        },
        kMaxLineLength);
    // Standard output is read and thrown away so that it does not pile up in the QProcess buffer.
    connect(process, &QProcess::readyReadStandardOutput, process,
            [process] { process->readAllStandardOutput(); });
    connect(process, &QProcess::readyReadStandardError, process,
            [process, &lines] { lines.feed(process->readAllStandardError()); });
    // Picks up what arrived before the connection was made, for which no further signal may come.
    lines.feed(process->readAllStandardError());
    // Connected first and then checked, since a listener that left earlier will not trigger the
    // signal again.
    connect(events->leaving().get(), &ProcessCancellation::completed, process, stopChild);
    if (events->hasLeft())
        stopChild();
    const auto exited = exitLatch(*process);
    co_await exited->wait();
    lines.feed(process->readAllStandardError());
    lines.finish();
    // The lambdas above hold references into this frame.
    process->disconnect();
    if (!life)
        co_return QStringLiteral("Cancelled");
    // Must be read before forgetIfCurrent, which removes the entry and would make a normal run
    // look cancelled.
    const bool cancelled = state->cancelled || !m_activeProcesses.contains(jobId) || events->hasLeft();
    forgetIfCurrent(jobId, process);
    const int code = exitCodeOf(*process);
    m_jobLog.append(jobId, QStringLiteral("[exit code: %1]").arg(code));
    // A cancel outranks a full disk, and a full disk outranks the exit code: a run that exits 0
    // after a disk-full line still returns the disk-full message.
    if (cancelled)
        co_return QStringLiteral("Cancelled");
    // ffmpeg exits 0 when only its trailer could not be written: the file is cut short all the same.
    if (state->diskFull) {
        m_jobLog.append(jobId, QStringLiteral("[kvl] Disk full during this process"));
        co_return ConversionDiskFull::message();
    }
    if (code != 0)
        co_return explainFailure(jobId, code);
    co_return std::nullopt;
}

// The first match wins, so the order is the priority: a log with both "(near) NaN" and "Invalid
// data found" gives the denoising message. The exit code appears only when no pattern matches, and
// a job without a log also ends there.
QString ConversionProcessRunner::explainFailure(const QString& jobId, int exitCode) const {
    const QString log = m_jobLog.text(jobId).value_or(QString());
    if (log.contains(QStringLiteral("(near) NaN")))
        return QStringLiteral("Neither denoising engine could handle this audio.");
    if (log.contains(QStringLiteral("Unable to open")) && log.contains(QStringLiteral("subtitles")))
        return QStringLiteral("The subtitle file could not be read.");
    if (log.contains(QStringLiteral("Invalid data found")))
        return QStringLiteral("This file appears to be damaged or unsupported.");
    return QStringLiteral("FFmpeg exited with code %1").arg(exitCode);
}

QCoro::Task<TextProcessResult> ConversionProcessRunner::runTextProcess(QStringList arguments,
                                                                       QString executable, QString label,
                                                                       std::chrono::seconds timeout,
                                                                       std::optional<QString> jobId) {
    const Lifetime life(this);
    std::unique_ptr<QProcess> child = co_await startBudgetedProcess(executable, arguments, jobId);
    if (!life)
        throw ProcessCancelledException();
    QProcess* process = child.get();
    if (jobId)
        m_jobLog.append(*jobId, commandLine(executable, arguments));
    ProcessRun::Options options;
    options.maxCapturedOutputBytes = ProcessHelper::maxCapturedOutputBytes;
    options.timeLimit = std::chrono::duration_cast<std::chrono::milliseconds>(timeout);
    ProcessRun run(process, std::move(options));
    const ProcessRun::Outcome outcome = co_await run.outcome();
    if (!life)
        throw ProcessCancelledException();
    // The child passed its time or output limit and may still be running, so it is stopped before
    // the exception is thrown. That wait can outlast the runner, hence the second lifetime check.
    if (outcome != ProcessRun::Outcome::exited) {
        if (jobId)
            co_await stopAndAwaitExit(process, *jobId);
        else
            co_await terminateProcess(process);
        if (life && jobId)
            forgetIfCurrent(*jobId, process);
        if (outcome == ProcessRun::Outcome::limit)
            throw ProcessOutputLimitException(ProcessHelper::maxCapturedOutputBytes);
        throw ConversionTimeoutError(
            QStringLiteral("%1 timed out after %2s").arg(label).arg(timeout.count()));
    }
    // Taken before the entry is cleared, as in runFfmpeg. A cancelled child ends like any other,
    // so without this its partial output would be returned as a result.
    const bool cancelled = jobId && !m_activeProcesses.contains(*jobId);
    if (jobId)
        forgetIfCurrent(*jobId, process);
    if (cancelled)
        throw ProcessCancelledException();
    TextProcessResult result{exitCodeOf(*process), run.stdoutText(), run.stderrText()};
    if (jobId && !result.stderrText.trimmed().isEmpty()) {
        for (const QString& line : result.stderrText.split(QLatin1Char('\n')))
            m_jobLog.append(*jobId, line);
    }
    // Unlike in runFfmpeg, disk-full text counts only with a non-zero exit; with exit 0 the result
    // is returned as it is.
    if (result.exitCode != 0 && ConversionDiskFull::matches(result.stderrText))
        throw ConversionDiskFullError();
    co_return result;
}

// Takes a guarded pointer because the process object can be deleted during either wait. A null or
// finished process counts as ended, so calling this twice does no harm.
QCoro::Task<bool> ConversionProcessRunner::terminateProcess(QPointer<QProcess> process) {
    if (!process || process->state() == QProcess::NotRunning)
        co_return true;
    sendTerminate(*process);
    ExitWait terminated(*process, kTerminateWait);
    const bool endedOnTerminate = co_await terminated.ended();
    if (endedOnTerminate)
        co_return true;
    if (!process)
        co_return true;
    sendKill(*process);
    ExitWait killed(*process, kKillWait);
    co_return co_await killed.ended();
}

QCoro::Task<> ConversionProcessRunner::stopAndAwaitExit(QPointer<QProcess> process, QString jobId) {
    const bool stopped = co_await terminateProcess(process);
    if (stopped)
        co_return;
    // Reached only when the kill was not confirmed within its wait. From here the caller is held
    // until the exit, so files the child may still be using are not cleaned up under it.
    appLogger().error(
        QStringLiteral("[ConversionDS] Child of job %1 is still running after a forced kill; holding "
                       "its cleanup until it exits")
            .arg(jobId));
    if (!process)
        throw ExitUnconfirmedError(QStringLiteral("the process object is gone"));
    const auto exited = exitLatch(*process);
    co_await exited->wait();
}

// Covers both phases of a job: a pending start is told through its signal, a running child is
// stopped. An unknown job is a no-op. It returns without waiting for the exit.
void ConversionProcessRunner::cancelConversion(const QString& jobId) {
    if (const auto signal = m_pendingStarts.value(jobId); signal && !signal->isCompleted())
        signal->cancel();
    // Taking the entry, rather than reading it, is what marks the run as cancelled, and it makes a
    // second call find nothing to stop.
    const QPointer<QProcess> process = m_activeProcesses.take(jobId);
    if (!process)
        return;
    appLogger().info(QStringLiteral("[ConversionDS] Cancelling conversion ") + jobId);
    // A child that ignores the terminate signal is killed after the grace time.
    detach(stopAndAwaitExit(process, jobId), process.data());
}

QCoro::Task<EngineRunResult> ConversionProcessRunner::runEngine(QString executable, QStringList arguments,
                                                                QString jobId,
                                                                std::optional<QString> workingDirectory,
                                                                std::shared_ptr<ProcessCancellation> leaving,
                                                                EngineRunHooks hooks) {
    // Enough of either stream for the job log; the rest is dropped.
    constexpr qsizetype kKeptBytes = 4 * 1024 * 1024;
    const Lifetime life(this);
    std::unique_ptr<QProcess> child =
        co_await startBudgetedProcess(executable, arguments, jobId, std::move(workingDirectory));
    if (!life)
        throw ProcessCancelledException();
    QProcess* process = child.get();
    m_jobLog.append(jobId, commandLine(executable, arguments));
    bool stopping = false;
    const auto stopChild = [this, life, process, jobId, &stopping] {
        if (stopping || !life)
            return;
        stopping = true;
        detach(stopAndAwaitExit(process, jobId), process);
    };
    QByteArray out;
    QByteArray err;
    // Appends only what still fits: with 10 bytes left and 100 arriving, the first 10 are kept,
    // and later reads add nothing.
    const auto keep = [](QByteArray& kept, const QByteArray& bytes) {
        kept += bytes.left(std::max<qsizetype>(0, kKeptBytes - kept.size()));
    };
    LineSplitter lines([&hooks](const QString& line) {
        if (hooks.stderrLine)
            hooks.stderrLine(line);
    }, kMaxLineLength);
    // Reading empties the channel, so one read has to serve both uses. The line hook receives
    // everything, even after the kept copy is full.
    const auto readErr = [&] {
        const QByteArray bytes = process->readAllStandardError();
        keep(err, bytes);
        lines.feed(bytes);
    };
    connect(process, &QProcess::readyReadStandardOutput, process,
            [&] { keep(out, process->readAllStandardOutput()); });
    connect(process, &QProcess::readyReadStandardError, process, readErr);
    QTimer ticks;
    // Without a tick hook the timer is never started.
    if (hooks.tick) {
        connect(&ticks, &QTimer::timeout, process, [&hooks] { hooks.tick(); });
        ticks.start(hooks.tickEvery);
    }
    if (leaving) {
        connect(leaving.get(), &ProcessCancellation::completed, process, stopChild);
        if (leaving->isCompleted())
            stopChild();
    }
    const auto exited = exitLatch(*process);
    co_await exited->wait();
    // Stopped before the last output is read, so no tick follows the child's exit.
    ticks.stop();
    keep(out, process->readAllStandardOutput());
    readErr();
    lines.finish();
    process->disconnect();
    if (!life)
        throw ProcessCancelledException();
    EngineRunResult result;
    // Any of the three marks the run: this run began a stop, the job's entry was taken, or the
    // leaving signal completed. The exit code and kept output are filled in even then.
    result.cancelled = stopping || !m_activeProcesses.contains(jobId) || (leaving && leaving->isCompleted());
    forgetIfCurrent(jobId, process);
    result.exitCode = exitCodeOf(*process);
    // Decoded in one piece at the end, so a character split between two reads is not broken.
    result.stdoutText = QString::fromUtf8(out);
    result.stderrText = QString::fromUtf8(err);
    m_jobLog.append(jobId, QStringLiteral("[exit code: %1]").arg(result.exitCode));
    co_return result;
}

} // namespace korvel
