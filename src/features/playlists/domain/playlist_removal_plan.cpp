/*
 * Sorts an execution's linked download ids into those to delete and, as a subset, those to cancel
 * first, both in link order.
 */
#include "features/playlists/domain/playlist_removal_plan.h"

#include "features/download_model/domain/entities/download_entity.h"

#include <QSet>

namespace korvel {

PlaylistRemovalPlan PlaylistRemovalPlan::build(const QHash<qint64, DownloadEntity>& downloadsById,
                                               const QList<qint64>& linkedDownloadIds)
{
    PlaylistRemovalPlan plan;
    QSet<qint64> seen;
    for (const qint64 id : linkedDownloadIds) {
        // A repeated id counts once: links 5, 5, 7 with 7 cancellable give delete 5, 7 and cancel
        // 7.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const auto download = downloadsById.constFind(id);
        if (download == downloadsById.cend())
            continue;
        plan.downloadIdsToDelete << id;
        if (download->canCancel())
            plan.downloadIdsToCancel << id;
    }
    return plan;
}

} // namespace korvel
