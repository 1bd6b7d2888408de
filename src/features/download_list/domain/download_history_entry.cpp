#include "features/download_list/domain/download_history_entry.h"

namespace korvel {

DownloadHistoryExecutionProjection DownloadHistoryExecutionProjectionPolicy::project(
    const QList<DownloadEntity>& downloads, const QList<PlaylistExecutionSession>& executions,
    const QSet<qint64>& pendingDeletionIds, const QSet<QString>& executionOwnedItemRowIds) {
    DownloadHistoryExecutionProjection projection;
    QHash<QString, const PlaylistExecutionSession*> byGroupId;
    for (const PlaylistExecutionSession& execution : executions)
        byGroupId.insert(execution.downloadGroupId(), &execution);

    QSet<QString> executionsWithDownloads;
    for (const DownloadEntity& download : downloads) {
        const PlaylistExecutionSession* owner =
            download.playlistId ? byGroupId.value(*download.playlistId, nullptr) : nullptr;
        if (owner)
            executionsWithDownloads.insert(owner->id);
        if (pendingDeletionIds.contains(download.id))
            continue;
        if (owner) {
            projection.downloadsByExecutionId[owner->id].append(download);
            if (owner->projectsAsHistoryGroup() || executionOwnedItemRowIds.contains(owner->id))
                continue;
        }
        projection.downloads.append(download);
    }
    for (const PlaylistExecutionSession& execution : executions) {
        if (execution.projectsAsHistoryGroup())
            projection.groupExecutions.append(execution);
        else if (!executionsWithDownloads.contains(execution.id) || executionOwnedItemRowIds.contains(execution.id))
            projection.itemExecutions.append(execution);
    }
    return projection;
}

} // namespace korvel
