#pragma once

#include "features/executions/data/execution_engine_ports.h"

#include <memory>

namespace korvel {

class DownloadQueueStore;
class DownloadQueueView;
class DownloadRemovals;
class DownloadResumption;
class PauseDownloadUseCase;
class QueuedRowStarts;
class RowRecoveries;

// An execution's commands on the downloads it linked. Cancelling goes to the
// container's removals; pausing goes to the pause use case once the row's
// recovery and its replay parked for a slot are dropped, so neither starts it
// again, and a pause that failed is told through the list the queue works
// for. Resuming and restarting a live download deferred at start-up go to the
// container's resumption, the one the downloads list uses, so they work
// whether or not that list was built.
class RuntimeExecutionDownloads final : public ExecutionDownloads {
public:
    // All required: a missing one throws std::invalid_argument naming it.
    struct Parts {
        std::shared_ptr<DownloadRemovals> removals;
        std::shared_ptr<PauseDownloadUseCase> pause;
        std::shared_ptr<RowRecoveries> recoveries;
        std::shared_ptr<QueuedRowStarts> queue;
        std::shared_ptr<DownloadQueueStore> store;
        std::shared_ptr<DownloadQueueView> list;
        std::shared_ptr<DownloadResumption> resumption;
    };

    explicit RuntimeExecutionDownloads(Parts parts);

    QCoro::Task<bool> cancel(qint64 downloadId) override;
    // True as well when the row turned out paused, finished or gone.
    QCoro::Task<std::optional<bool>> pause(qint64 downloadId) override;
    QCoro::Task<std::optional<bool>> resume(qint64 downloadId) override;
    QCoro::Task<bool> resumeDeferredLive(qint64 downloadId) override;

private:
    static QCoro::Task<std::optional<bool>> pauseWith(Parts parts, qint64 downloadId);

    Parts m_parts;
};

} // namespace korvel
