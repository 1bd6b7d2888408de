/*
 * Runs a program through ProcessHelper and folds its result or its known exceptions into one
 * ToolRunResult, so callers read an outcome instead of catching. Exceptions of other types still
 * pass through to the awaiting caller.
 */
#include "core/binaries/tool_process_runner.h"

#include "core/errors/app_exception.h"

#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"

namespace korvel {

QCoro::Task<ToolRunResult> QProcessToolRunner::run(QString program, QStringList arguments,
                                                   std::chrono::milliseconds timeLimit,
                                                   std::shared_ptr<ProcessCancellation> cancellation)
{
    ToolRunResult result;
    // Checked before the token is moved into the options below; a run cancelled beforehand starts
    // no process.
    if (cancellation && cancellation->isCompleted()) {
        result.outcome = ToolRunResult::Outcome::cancelled;
        co_return result;
    }
    try {
        ProcessTimeoutRunOptions options;
        options.cancellation = std::move(cancellation);
        const ProcessResult run = co_await ProcessHelper::runDirectWithTimeout(program, arguments, timeLimit,
                                                                               std::move(options));
        // Negative codes are folded into one value, so -15 becomes -1 while 0 and positive codes
        // stay as they are.
        result.exitCode = run.exitCode < 0 ? -1 : run.exitCode;
        result.standardOutput = run.stdoutText.toUtf8();
        result.standardError = run.stderrText.toUtf8();
    } catch (const ProcessStartException& error) {
        result.outcome = ToolRunResult::Outcome::failedToStart;
        result.startError = error.message();
    } catch (const ProcessTimeoutException&) {
        result.outcome = ToolRunResult::Outcome::timedOut;
    } catch (const ProcessCancelledException&) {
        result.outcome = ToolRunResult::Outcome::cancelled;
    } catch (const ProcessOutputLimitException& error) {
        // The outcome stays finished, so callers must also look at the exit code to see this
        // failure; the limit's message takes the place of the tool's error output.
        result.exitCode = -1;
        result.standardError = error.message().toUtf8();
    }
    co_return result;
}

} // namespace korvel
