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
};

// `selected` keeps the order in which downloads were selected.
BatchSelectionLists deriveBatchSelectionLists(const DownloadRecords& stateDownloads,
                                              const DownloadRecords& hostDownloads,
                                              const QList<qint64>& selected, const QSet<qint64>& fileMissingIds);

// The selection without the ids an action dealt with, in the current order.
QList<qint64> selectionAfterBatchAction(const QList<qint64>& current, const QSet<qint64>& dealt);

} // namespace korvel
