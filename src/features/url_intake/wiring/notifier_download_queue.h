/*
 * Presents the downloads notifier as a DownloadQueue and keeps no rows or counters of its own, so
 * several instances over one notifier see and change the same queue.
 */
#pragma once

#include "features/url_intake/domain/download_queue.h"

#include <memory>

namespace korvel {

class DownloadsNotifier;

// The queue of the process-wide downloads state.
class NotifierDownloadQueue final : public DownloadQueue {
public:
    explicit NotifierDownloadQueue(std::shared_ptr<DownloadsNotifier> downloads) : m_downloads(std::move(downloads)) {}

    DownloadRecords rows() const override;
    void holdAutomaticDispatch() override;
    void releaseAutomaticDispatch() override;
    QCoro::Task<void> startNow(qint64 downloadId) override;

private:
    std::shared_ptr<DownloadsNotifier> m_downloads;
};

} // namespace korvel
