#include "features/home/domain/batch_selection.h"

namespace korvel {

BatchSelectionLists deriveBatchSelectionLists(const DownloadRecords& stateDownloads,
                                              const DownloadRecords& hostDownloads,
                                              const QList<qint64>& selected, const QSet<qint64>& fileMissingIds)
{
    BatchSelectionLists lists;
    // Nothing chosen: nothing to look up among a long list.
    if (selected.isEmpty())
        return lists;
    QSet<qint64> listed;
    for (const DownloadEntity& d : hostDownloads)
        listed.insert(d.id);
    QSet<qint64> chosen;
    for (const qint64 id : selected)
        if (listed.contains(id) && !chosen.contains(id)) {
            chosen.insert(id);
            lists.selection << id;
        }
    if (chosen.isEmpty())
        return lists;
    for (const DownloadEntity& d : stateDownloads) {
        if (!chosen.contains(d.id))
            continue;
        if (d.status == DownloadStatus::downloading && !d.isOneShotBrowserPost())
            lists.pause << d.id;
        if (d.status == DownloadStatus::paused)
            lists.resume << d.id;
        if (d.canRetry())
            lists.retry << d.id;
        if (d.status == DownloadStatus::completed && !fileMissingIds.contains(d.id))
            lists.file << d.id;
        if (d.canDelete())
            lists.remove << d.id;
    }
    return lists;
}

QList<qint64> selectionAfterBatchAction(const QList<qint64>& current, const QSet<qint64>& dealt)
{
    QList<qint64> next;
    for (const qint64 id : current)
        if (!dealt.contains(id))
            next << id;
    return next;
}

} // namespace korvel
