#include "features/home/presentation/home_execution_detail_downloads.h"

#include "core/utils/required_port.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/downloads/presentation/downloads_notifier.h"

namespace korvel {

namespace {

constexpr const char* kDetailDownloadsOwner = "HomeExecutionDetailDownloads";

} // namespace

HomeExecutionDetailDownloads::HomeExecutionDetailDownloads(
    const std::shared_ptr<DownloadsNotifier>& downloads, std::shared_ptr<DownloadDeletionService> deletion)
    : m_downloads(requiredPort(downloads, kDetailDownloadsOwner, "downloads state"))
    , m_deletion(requiredPort(std::move(deletion), kDetailDownloadsOwner, "deletion flow")) {}

DownloadRecords HomeExecutionDetailDownloads::rows() const {
    const auto notifier = m_downloads.lock();
    return notifier ? notifier->state().downloads : DownloadRecords();
}

QSet<qint64> HomeExecutionDetailDownloads::pendingDeletionIds() const {
    return m_deletion->pendingIds();
}

QCoro::Task<bool> HomeExecutionDetailDownloads::deleteDownloads(View view, QList<DownloadEntity> downloads,
                                                                Accepted accepted,
                                                                std::function<void()> undone) {
    return m_deletion->deleteMany(std::move(view), std::move(downloads), std::move(accepted),
                                  std::move(undone));
}

} // namespace korvel
