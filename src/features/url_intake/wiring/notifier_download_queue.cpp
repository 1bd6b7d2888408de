/*
 * Forwards the queue's calls straight to the shared DownloadsNotifier, which holds the state; the
 * hold and release methods map to its begin and end calls, so each hold needs its release.
 */
#include "features/url_intake/wiring/notifier_download_queue.h"

#include "features/downloads/presentation/downloads_notifier.h"

namespace korvel {

DownloadRecords NotifierDownloadQueue::rows() const {
    return m_downloads->state().downloads;
}

void NotifierDownloadQueue::holdAutomaticDispatch() {
    m_downloads->beginAutomaticDispatchHold();
}

void NotifierDownloadQueue::releaseAutomaticDispatch() {
    m_downloads->endAutomaticDispatchHold();
}

QCoro::Task<void> NotifierDownloadQueue::startNow(qint64 downloadId) {
    // Copied into the coroutine frame, so the notifier lives until the start has finished even if
    // this queue is destroyed during the wait.
    const std::shared_ptr<DownloadsNotifier> downloads = m_downloads;
    auto starting = downloads->startNow(downloadId);
    co_await std::move(starting);
}

} // namespace korvel
