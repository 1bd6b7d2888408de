#pragma once

#include "features/playlists/presentation/playlist_execution_detail_downloads.h"

#include <memory>

namespace korvel {

class DownloadDeletionService;
class DownloadsNotifier;

// The detail dialog's downloads on the home screen: the downloads state's
// rows, and the downloads list's staged deletion.
class HomeExecutionDetailDownloads final : public PlaylistExecutionDetailDownloads {
public:
    HomeExecutionDetailDownloads(const std::shared_ptr<DownloadsNotifier>& downloads,
                                 std::shared_ptr<DownloadDeletionService> deletion);

    DownloadRecords rows() const override;
    QSet<qint64> pendingDeletionIds() const override;
    QCoro::Task<bool> deleteDownloads(View view, QList<DownloadEntity> downloads, Accepted accepted,
                                      std::function<void()> undone) override;

private:
    std::weak_ptr<DownloadsNotifier> m_downloads;
    std::shared_ptr<DownloadDeletionService> m_deletion;
};

} // namespace korvel
