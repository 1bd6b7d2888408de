#pragma once

#include "features/download_runtime/data/orchestration_control/download_start_plan.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"

#include <memory>

namespace korvel {

class DownloadControlOperations;
class GalleryDownloadControl;
class NativeDirectDownloads;

// Starts existing rows for the queue and the retries: a queued row or a retry
// runs again through the control operations' retry with the plan built for
// it; a gallery row and the native one-shot POST start on their own routes.
class RepositoryDownloadLauncher final : public DownloadLauncher {
public:
    struct Routes {
        std::shared_ptr<DownloadControlOperations> control;
        // Optional: without them such rows fail to start with a readable error.
        std::shared_ptr<GalleryDownloadControl> gallery;
        std::shared_ptr<NativeDirectDownloads> native;
    };

    RepositoryDownloadLauncher(Routes routes, DownloadStartPlanBuilder plans);

    QCoro::Task<Result<QString>> launchQueued(DownloadEntity row) override;
    QCoro::Task<Result<QString>> retry(DownloadEntity row, RetryLaunch launch) override;

private:
    QCoro::Task<Result<std::optional<RetryDownloadPlan>>> planFor(DownloadEntity row);
    QCoro::Task<Result<std::monostate>> startQueued(DownloadEntity row,
                                                    std::optional<RetryDownloadPlan> plan);

    Routes m_routes;
    DownloadStartPlanBuilder m_plans;
};

// The plan's container as the queue logs it: its video format, else its audio format, else "".
QString containerLabelOf(const std::optional<RetryDownloadPlan>& plan);

} // namespace korvel
