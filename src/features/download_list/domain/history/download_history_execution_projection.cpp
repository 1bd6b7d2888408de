/*
 * Sorts downloads and executions into the rows the history shows. The index is built first and
 * answers, by position in the execution list, which execution a download belongs to and whether
 * that execution takes its downloads out of the list. The projection then passes over the
 * downloads to count and collect them per execution, over the executions to choose their rows, and
 * finally over the downloads again to keep the visible ones.
 */
#include "features/download_list/domain/history/download_history_execution_projection.h"

namespace korvel {

DownloadHistoryExecutionIndex::DownloadHistoryExecutionIndex(const QList<PlaylistExecutionSession>& executions,
                                                             const QSet<QString>& executionOwnedItemRowIds)
    : m_executions(executions)
    , m_owned(executionOwnedItemRowIds)
{
    // `m_hides` runs parallel to `m_executions`, so one position serves both. Inserting a group id
    // again replaces the earlier position, which makes the last execution win.
    m_hides.reserve(size_t(executions.size()));
    for (qsizetype i = 0; i < executions.size(); ++i) {
        m_byGroupId.insert(executions[i].downloadGroupId(), i);
        m_hides.push_back(executions[i].projectsAsHistoryGroup() || m_owned.contains(executions[i].id));
    }
}

qsizetype DownloadHistoryExecutionIndex::executionOf(const DownloadEntity& download) const
{
    if (!download.playlistId || m_byGroupId.isEmpty())
        return -1;
    return m_byGroupId.value(*download.playlistId, -1);
}

// `execution` must be a valid position, not the -1 of `executionOf`. An item execution gives way
// to its downloads: with 0 it shows a row, with 1 it does not, unless it owns them.
bool DownloadHistoryExecutionIndex::showsRow(qsizetype execution, qsizetype downloadCount) const
{
    const PlaylistExecutionSession& session = m_executions[execution];
    return session.projectsAsHistoryGroup() ||
           (session.projectsAsHistoryItem() && (downloadCount == 0 || m_owned.contains(session.id)));
}

namespace DownloadHistoryExecutionProjectionPolicy {

DownloadHistoryExecutionProjection project(const DownloadRecords& downloads,
                                           const QList<PlaylistExecutionSession>& executions,
                                           const QSet<QString>& executionOwnedItemRowIds,
                                           const QSet<qint64>& pendingDeletionIds)
{
    const DownloadHistoryExecutionIndex index(executions, executionOwnedItemRowIds);
    // `all` counts downloads being deleted as well, while `shown` leaves them out. Row choice uses
    // `all`, so an item execution does not gain a row merely because its last download is being
    // deleted.
    std::vector<qsizetype> all(size_t(executions.size()), 0);
    std::vector<QList<DownloadEntity>> shown(size_t(executions.size()));
    std::vector<qsizetype> executionOfDownload;
    executionOfDownload.reserve(size_t(downloads.size()));
    for (const DownloadEntity& download : downloads) {
        const qsizetype execution = index.executionOf(download);
        executionOfDownload.push_back(execution);
        if (execution < 0)
            continue;
        ++all[size_t(execution)];
        if (!pendingDeletionIds.contains(download.id))
            shown[size_t(execution)].append(download);
    }

    DownloadHistoryExecutionProjection projection;
    for (qsizetype e = 0; e < executions.size(); ++e) {
        if (executions[e].projectsAsHistoryGroup())
            projection.groupSessions.append(executions[e]);
        if (executions[e].projectsAsHistoryItem() && index.showsRow(e, all[size_t(e)]))
            projection.itemSessions.append(executions[e]);
        if (!shown[size_t(e)].isEmpty())
            projection.downloadsByExecutionId.insert(executions[e].id, shown[size_t(e)]);
    }
    // The visible downloads are the given list itself until one is left out,
    // so the common case builds no list.
    const auto keep = [&](qsizetype i) {
        // The -1 test must come before `hidesDownloads`, which uses the value as an index.
        const qsizetype execution = executionOfDownload[size_t(i)];
        return !pendingDeletionIds.contains(downloads[i].id) && (execution < 0 || !index.hidesDownloads(execution));
    };
    qsizetype kept = 0;
    while (kept < downloads.size() && keep(kept))
        ++kept;
    if (kept == downloads.size()) {
        projection.visibleDownloads = downloads;
        return projection;
    }
    projection.visibleDownloads.reserve(downloads.size());
    for (qsizetype i = 0; i < downloads.size(); ++i) {
        // `kept` is the first download left out. With 5 downloads and `kept` at 2, positions 0 and
        // 1 are appended untested, 2 is skipped, and 3 and 4 are tested.
        if (i < kept || (i > kept && keep(i)))
            projection.visibleDownloads.append(downloads.record(i));
    }
    return projection;
}

} // namespace DownloadHistoryExecutionProjectionPolicy

} // namespace korvel
