#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QList>
#include <QSet>

namespace korvel {

// The id lists the batch bar acts on, each in the order of the downloads state.
struct BatchSelectionLists {
    QList<qint64> selection; // the selected ids the host lists
    QList<qint64> pause;
    QList<qint64> resume;
    QList<qint64> retry;
    QList<qint64> file; // completed, file still on disk: rename and move
    QList<qint64> remove;
    bool isEmpty() const { return selection.isEmpty(); }
    bool operator==(const BatchSelectionLists&) const = default;
};

// The selected ids the host lists, each once, in the order in which they
// were selected; `isListed(id)` says whether the host lists an id, so a
// host that finds its rows by id is asked only about the selected ones.
template <class IsListed>
QList<qint64> listedSelection(const QList<qint64>& selected, IsListed isListed)
{
    QList<qint64> chosen;
    QSet<qint64> seen;
    for (const qint64 id : selected)
        if (!seen.contains(id) && isListed(id)) {
            seen.insert(id);
            chosen << id;
        }
    return chosen;
}

// The same, for a host that holds only its list of downloads.
QList<qint64> listedSelection(const QList<qint64>& selected, const DownloadRecords& hostDownloads);

// The batch bar's lists for `chosen`, the selected ids the host lists.
BatchSelectionLists batchSelectionListsOf(const DownloadRecords& stateDownloads, const QList<qint64>& chosen,
                                          const QSet<qint64>& fileMissingIds);

// The selection without the ids an action dealt with, in the current order.
QList<qint64> selectionAfterBatchAction(const QList<qint64>& current, const QSet<qint64>& dealt);

} // namespace korvel
