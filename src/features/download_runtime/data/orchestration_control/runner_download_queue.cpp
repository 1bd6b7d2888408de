/*
 * Forwards each queue call to one of three shared collaborators: row reads go to the list view,
 * dispatch holds to the runner, and immediate starts to the start-now object. It keeps no queue
 * state of its own, and construction passes each collaborator through requiredPort with a label
 * naming the dependency.
 */
#include "features/download_runtime/data/orchestration_control/runner_download_queue.h"

#include "core/utils/required_port.h"
#include "features/download_runtime/data/orchestration_control/download_queue_runner.h"
#include "features/download_runtime/data/orchestration_control/download_start_now.h"
#include "features/download_runtime/domain/runtime/download_queue_view.h"

namespace korvel {

RunnerDownloadQueue::RunnerDownloadQueue(std::shared_ptr<DownloadQueueRunner> runner,
                                         std::shared_ptr<DownloadStartNow> startNow,
                                         std::shared_ptr<const DownloadQueueView> list)
    : m_runner(requiredPort(std::move(runner), "RunnerDownloadQueue", "runner"))
    , m_startNow(requiredPort(std::move(startNow), "RunnerDownloadQueue", "start-now"))
    , m_list(requiredPort(std::move(list), "RunnerDownloadQueue", "downloads list")) {}

DownloadRecords RunnerDownloadQueue::rows() const {
    return m_list->rows();
}

void RunnerDownloadQueue::holdAutomaticDispatch() {
    m_runner->beginAutomaticDispatchHold();
}

void RunnerDownloadQueue::releaseAutomaticDispatch() {
    m_runner->endAutomaticDispatchHold();
}

QCoro::Task<void> RunnerDownloadQueue::startNow(qint64 downloadId) {
    // The coroutine holds its own reference to the starter, so that object outlives the suspension
    // even if this queue is destroyed before the start finishes.
    const std::shared_ptr<DownloadStartNow> starter = m_startNow;
    auto starting = starter->start(downloadId);
    co_await std::move(starting);
}

} // namespace korvel
