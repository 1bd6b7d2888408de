/*
 * Splits the history into rows of single downloads and rows of playlist executions. The first pass
 * finds each download's owner, files the download under it and decides whether it keeps a row of
 * its own. The second pass places the executions, using the owners the first pass met.
 */
#include "features/download_list/domain/download_history_entry.h"

namespace korvel {

DownloadHistoryExecutionProjection DownloadHistoryExecutionProjectionPolicy::project(
    const QList<DownloadEntity>& downloads, const QList<PlaylistExecutionSession>& executions,
    const QSet<qint64>& pendingDeletionIds, const QSet<QString>& executionOwnedItemRowIds) {
    DownloadHistoryExecutionProjection projection;
    QHash<QString, const PlaylistExecutionSession*> byGroupId;
    // The map points into the given list, which must stay unchanged during the call. Of two
    // executions with one group id the later wins.
    for (const PlaylistExecutionSession& execution : executions)
        byGroupId.insert(execution.downloadGroupId(), &execution);

    QSet<QString> executionsWithDownloads;
    // The kept downloads are copied only once one is left out; until then
    // they are the given list itself.
    qsizetype keptSoFar = 0;
    bool leftOut = false;
    for (const DownloadEntity& download : downloads) {
        const PlaylistExecutionSession* owner =
            download.playlistId ? byGroupId.value(*download.playlistId, nullptr) : nullptr;
        // Noted before the deletion check, so an execution whose downloads are all pending
        // deletion still counts as having some.
        if (owner)
            executionsWithDownloads.insert(owner->id);
        bool keep = !pendingDeletionIds.contains(download.id);
        if (keep && owner) {
            projection.downloadsByExecutionId[owner->id].append(download);
            keep = !owner->projectsAsHistoryGroup() && !executionOwnedItemRowIds.contains(owner->id);
        }
        if (keep && leftOut) {
            projection.downloads.append(download);
        } else if (keep) {
            ++keptSoFar;
        } else if (!leftOut) {
            // With A, B, C, D and C left out, keptSoFar is 2: A and B are copied here and D is
            // appended later.
            leftOut = true;
            projection.downloads.reserve(downloads.size());
            projection.downloads.append(downloads.first(keptSoFar));
        }
    }
    if (!leftOut)
        projection.downloads = downloads;
    for (const PlaylistExecutionSession& execution : executions) {
        if (execution.projectsAsHistoryGroup())
            projection.groupExecutions.append(execution);
        else if (!executionsWithDownloads.contains(execution.id) || executionOwnedItemRowIds.contains(execution.id))
            projection.itemExecutions.append(execution);
    }
    return projection;
}

} // namespace korvel
