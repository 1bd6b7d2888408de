#pragma once

#include <QHash>
#include <QList>

namespace korvel {

struct DownloadEntity;

// What removing an execution does to its linked downloads: those still
// running are cancelled first, and every one still known is deleted.
struct PlaylistRemovalPlan {
    QList<qint64> downloadIdsToCancel;
    QList<qint64> downloadIdsToDelete;

    bool operator==(const PlaylistRemovalPlan&) const = default;

    // Ids without a download in `downloadsById` are left out of both lists.
    static PlaylistRemovalPlan build(const QHash<qint64, DownloadEntity>& downloadsById,
                                     const QList<qint64>& linkedDownloadIds);
};

} // namespace korvel
