#include "core/utils/process/process_run.h"

#include "core/utils/async/copied.h"
#include "core/utils/process/process_answer.h"
#include "core/utils/process/process_cancellation.h"

#include <qcorosignal.h>

namespace korvel {

ProcessRun::ProcessRun(QProcess* process, Options options)
    : m_process(process)
    , m_options(std::move(options))
    , m_budget(m_options.maxCapturedOutputBytes) {
    if (m_options.onStdoutLine)
        m_lines.emplace(m_options.onStdoutLine);
    connect(process, &QProcess::readyReadStandardOutput, this, &ProcessRun::readStdout);
    connect(process, &QProcess::readyReadStandardError, this, &ProcessRun::readStderr);
    connect(process, &QProcess::finished, this, &ProcessRun::onFinished);
    if (m_options.cancellation) {
        const auto& cancellation = m_options.cancellation;
        auto onCancel = [this, cancellation] {
            decide(cancellation->error() ? Outcome::cancellationFailed : Outcome::cancelled);
        };
        if (cancellation->isCompleted())
            onCancel();
        else
            connect(cancellation.get(), &ProcessCancellation::completed, this, onCancel);
    }
    if (m_options.timeLimit) {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { decide(Outcome::timedOut); });
        m_timer.start(*m_options.timeLimit);
    }
    // Output that arrived before we were watching.
    readStdout();
    readStderr();
    if (process->state() == QProcess::NotRunning)
        onFinished();
}

QCoro::Task<ProcessRun::Outcome> ProcessRun::outcome() {
    if (m_outcome == Outcome::undecided)
        co_await qCoro(this, &ProcessRun::decided);
    co_return copied(m_outcome);
}

QString ProcessRun::stdoutText() const {
    return decodeProcessOutput(m_stdout, m_options.stdoutEncoding);
}

QString ProcessRun::stderrText() const {
    return decodeProcessOutput(m_stderr, m_options.stderrEncoding);
}

void ProcessRun::readStdout() {
    if (!m_process)
        return;
    const QByteArray chunk = m_process->readAllStandardOutput();
    if (chunk.isEmpty())
        return;
    if (m_lines) {
        m_lines->feed(chunk);
        return;
    }
    if (!keep(m_stdout, chunk, QProcess::StandardOutput) || !m_options.answer ||
        m_outcome != Outcome::undecided || !m_options.answer->complete(m_stdout))
        return;
    // What the process wrote to its error stream before completing its
    // answer is readable by now: what is buffered is taken here, and what the
    // loop has yet to deliver comes before the decision reaches the caller.
    readStderr();
    decide(Outcome::answered);
}

void ProcessRun::readStderr() {
    if (!m_process)
        return;
    const QByteArray chunk = m_process->readAllStandardError();
    if (!chunk.isEmpty())
        keep(m_stderr, chunk, QProcess::StandardError);
}

bool ProcessRun::keep(QByteArray& captured, const QByteArray& chunk, QProcess::ProcessChannel channel) {
    if (m_budget.take(chunk.size())) {
        captured.append(chunk);
        return true;
    }
    // Stop reading instead of draining: the run is about to be ended.
    disconnect(m_process,
               channel == QProcess::StandardOutput ? &QProcess::readyReadStandardOutput
                                                   : &QProcess::readyReadStandardError,
               this, nullptr);
    if (m_process->state() != QProcess::NotRunning)
        m_process->closeReadChannel(channel);
    decide(Outcome::limit);
    return false;
}

void ProcessRun::onFinished() {
    readStdout();
    readStderr();
    if (m_lines)
        m_lines->finish();
    m_lines.reset();
    decide(Outcome::exited);
}

void ProcessRun::decide(Outcome outcome) {
    if (m_outcome != Outcome::undecided)
        return;
    m_outcome = outcome;
    m_timer.stop();
    // The waiting coroutine owns the process: it resumes from the loop, never
    // from inside the process's own signal handling.
    QMetaObject::invokeMethod(this, &ProcessRun::decided, Qt::QueuedConnection);
}

} // namespace korvel
