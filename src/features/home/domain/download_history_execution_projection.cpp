/*
 * Sorts downloads and playlist executions into history rows in three passes. Downloads are first
 * tied to an execution by comparing their playlistId with the execution's downloadGroupId(). The
 * executions then become group or item rows and mark which downloads fold under them. The last
 * pass builds the visible list from what was neither marked nor pending deletion.
 */
#include "features/home/domain/download_history_execution_projection.h"

#include <QHash>

namespace korvel::DownloadHistoryExecutionProjectionPolicy {

DownloadHistoryExecutionProjection project(const QList<DownloadEntity>& downloads,
                                           const QList<PlaylistExecutionSession>& executions,
                                           const QSet<QString>& executionOwnedItemRowIds,
                                           const QSet<qint64>& pendingDeletionIds)
{
    // If two executions share a group id, the later one replaces the earlier and receives the
    // downloads.
    QHash<QString, qsizetype> byGroupId;
    for (qsizetype i = 0; i < executions.size(); ++i)
        byGroupId.insert(executions[i].downloadGroupId(), i);

    QHash<QString, QList<DownloadEntity>> all;
    QHash<QString, QList<DownloadEntity>> shown;
    for (const DownloadEntity& download : downloads) {
        if (!download.playlistId)
            continue;
        const auto it = byGroupId.constFind(*download.playlistId);
        if (it == byGroupId.cend())
            continue;
        const QString& executionId = executions[*it].id;
        all[executionId].append(download);
        if (!pendingDeletionIds.contains(download.id))
            shown[executionId].append(download);
    }

    DownloadHistoryExecutionProjection projection;
    QSet<qint64> hidden;
    for (const PlaylistExecutionSession& execution : executions) {
        if (execution.projectsAsHistoryGroup())
            projection.groupSessions.append(execution);
        if (execution.projectsAsHistoryGroup() || executionOwnedItemRowIds.contains(execution.id))
            for (const DownloadEntity& download : shown.value(execution.id))
                hidden.insert(download.id);
        // Tests all rather than shown, so an execution whose downloads are all being deleted does
        // not come back as an item row of its own while the deletion runs.
        if (execution.projectsAsHistoryItem()
            && (all.value(execution.id).isEmpty() || executionOwnedItemRowIds.contains(execution.id)))
            projection.itemSessions.append(execution);
        const QList<DownloadEntity> own = shown.value(execution.id);
        if (!own.isEmpty())
            projection.downloadsByExecutionId.insert(execution.id, own);
    }
    // The visible downloads are the given list itself until one is left out,
    // so the common case copies no row.
    qsizetype keptSoFar = 0;
    bool leftOut = false;
    for (const DownloadEntity& download : downloads) {
        const bool keep = !pendingDeletionIds.contains(download.id) && !hidden.contains(download.id);
        if (keep && leftOut) {
            projection.visibleDownloads.append(download);
        } else if (keep) {
            ++keptSoFar;
        } else if (!leftOut) {
            // The first row left out ends the sharing: the rows kept before it are copied at once
            // and later ones are appended singly. With ids 1, 2, 3, 4 and 3 left out, keptSoFar is
            // 2, so 1 and 2 are copied here and 4 follows.
            leftOut = true;
            projection.visibleDownloads.reserve(downloads.size());
            projection.visibleDownloads.append(downloads.first(keptSoFar));
        }
    }
    if (!leftOut)
        projection.visibleDownloads = downloads;
    return projection;
}

} // namespace korvel::DownloadHistoryExecutionProjectionPolicy
