#pragma once

#include "features/download_runtime/domain/runtime/download_queue.h"

#include <memory>

namespace korvel {

class DownloadQueueRunner;
class DownloadStartNow;
class DownloadQueueView;

// The queue a start works with: the runner's automatic dispatch, its
// start-now, and the list as its owner published it, shared.
class RunnerDownloadQueue final : public DownloadQueue {
public:
    RunnerDownloadQueue(std::shared_ptr<DownloadQueueRunner> runner,
                        std::shared_ptr<DownloadStartNow> startNow,
                        std::shared_ptr<const DownloadQueueView> list);

    DownloadRecords rows() const override;
    void holdAutomaticDispatch() override;
    void releaseAutomaticDispatch() override;
    QCoro::Task<void> startNow(qint64 downloadId) override;

private:
    std::shared_ptr<DownloadQueueRunner> m_runner;
    std::shared_ptr<DownloadStartNow> m_startNow;
    std::shared_ptr<const DownloadQueueView> m_list;
};

} // namespace korvel
