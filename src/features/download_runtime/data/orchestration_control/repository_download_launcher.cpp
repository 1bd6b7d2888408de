/*
 * Builds a plan for a stored row from the settings, then hands the row and plan to the part that
 * can run it. Both public calls take the same path: plan, start, and answer with the plan's
 * container label, passing a failure of either step on as a failed result. They differ in the
 * middle step: a queued start picks its route by download method, while a retry goes to the
 * control operations whatever the method. A one-shot POST has no plan, so its label is empty.
 */
#include "features/download_runtime/data/orchestration_control/repository_download_launcher.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/data/orchestration_control/download_control_ports.h"

namespace korvel {

namespace {
Result<QString> failedWith(std::exception_ptr error) {
    return Result<QString>::failure(std::move(error));
}
} // namespace

// Only a missing video format falls through to the audio format: a plan with "mp4" and "m4a" gives
// "mp4", and a video format that is set but empty gives "".
QString containerLabelOf(const std::optional<RetryDownloadPlan>& plan) {
    if (!plan) {
        return {};
    }
    return plan->videoFormat.value_or(plan->audioFormat.value_or(QString()));
}

RepositoryDownloadLauncher::RepositoryDownloadLauncher(Routes routes, DownloadStartPlanBuilder plans)
    : m_routes(std::move(routes))
    , m_plans(std::move(plans)) {}

QCoro::Task<Result<std::optional<RetryDownloadPlan>>>
RepositoryDownloadLauncher::planFor(DownloadEntity row) {
    // The one-shot POST replays nothing, so it has no plan to build.
    if (row.downloadMethod == DownloadMethod::directPostOnce) {
        co_return Result<std::optional<RetryDownloadPlan>>::success(std::nullopt);
    }
    co_return co_await caught(m_plans.buildRetryPlanFromSettings(row));
}

QCoro::Task<Result<std::monostate>>
RepositoryDownloadLauncher::startQueued(DownloadEntity row, std::optional<RetryDownloadPlan> plan) {
    if (row.downloadMethod == DownloadMethod::directPostOnce) {
        if (!m_routes.native) {
            co_return Result<std::monostate>::failure(
                AppException::download(QStringLiteral("The direct download engine is unavailable.")));
        }
        co_return co_await m_routes.native->startDownload(row.id);
    }
    if (row.downloadMethod == DownloadMethod::galleryDl) {
        if (!m_routes.gallery) {
            co_return Result<std::monostate>::failure(
                AppException::download(QStringLiteral("The gallery-dl route is unavailable.")));
        }
        co_return co_await caught(m_routes.gallery->start(row, plan->cookiesFile, plan->cookiesFromBrowser,
                                                          plan->downloadOptions.proxyUrl, plan->cookiesFileLease));
    }
    // A queued start is not counted as a retry: the two false values turn off the back-off and the
    // use of an attempt, so a row whose retry budget is spent can still start from the queue.
    co_return co_await m_routes.control->retryDownload(row.id, false, false, std::move(plan));
}

QCoro::Task<Result<QString>> RepositoryDownloadLauncher::launchQueued(DownloadEntity row) {
    const auto planned = co_await planFor(row);
    if (planned.isFailure()) {
        co_return failedWith(planned.exceptionOrNull());
    }
    const std::optional<RetryDownloadPlan> plan = planned.dataOrThrow();
    const auto started = co_await startQueued(row, plan);
    if (started.isFailure()) {
        co_return failedWith(started.exceptionOrNull());
    }
    co_return Result<QString>::success(containerLabelOf(plan));
}

QCoro::Task<Result<QString>> RepositoryDownloadLauncher::retry(DownloadEntity row, RetryLaunch launch) {
    const auto planned = co_await planFor(row);
    if (planned.isFailure()) {
        co_return failedWith(planned.exceptionOrNull());
    }
    const std::optional<RetryDownloadPlan> plan = planned.dataOrThrow();
    // These choices travel in the options, while the use of an attempt is an argument of its own.
    // A one-shot POST gets here without a plan and is refused by the control operations.
    RetryOptions options;
    options.manualRetry = launch.manual;
    options.browserRecipeFallback = launch.browserRecipeFallback;
    options.restartFromBeginning = launch.restartFromBeginning;
    // The notifier has waited the back-off already.
    const auto retried =
        co_await m_routes.control->retryDownload(row.id, false, launch.consumeRetryAttempt, plan, options);
    if (retried.isFailure()) {
        co_return failedWith(retried.exceptionOrNull());
    }
    co_return Result<QString>::success(containerLabelOf(plan));
}

} // namespace korvel
