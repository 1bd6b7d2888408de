#include "features/home/domain/batch_selection.h"

namespace korvel {

QList<qint64> listedSelection(const QList<qint64>& selected, const DownloadRecords& hostDownloads)
{
    // Nothing chosen: nothing to look up among a long list.
    if (selected.isEmpty())
        return {};
    QSet<qint64> listed;
    for (const DownloadEntity& d : hostDownloads)
        listed.insert(d.id);
    return listedSelection(selected, [&listed](qint64 id) { return listed.contains(id); });
}

BatchSelectionLists batchSelectionListsOf(const DownloadRecords& stateDownloads, const QList<qint64>& chosen,
                                          const QSet<qint64>& fileMissingIds)
{
    BatchSelectionLists lists;
    lists.selection = chosen;
    if (chosen.isEmpty())
        return lists;
    const QSet<qint64> wanted(chosen.cbegin(), chosen.cend());
    // Ids are unique in the state: the walk ends at the last chosen one.
    qsizetype left = wanted.size();
    for (auto it = stateDownloads.begin(); left > 0 && it != stateDownloads.end(); ++it) {
        const DownloadEntity& d = *it;
        if (!wanted.contains(d.id))
            continue;
        --left;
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
