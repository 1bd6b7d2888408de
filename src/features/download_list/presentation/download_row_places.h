#pragma once

#include "features/download_list/domain/download_list_assembler.h"

#include <QHash>
#include <QList>
#include <optional>

namespace korvel {

// Where the rows of a list stand. Each row the list made keeps one slot
// for as long as the list keeps the row, also while a search hides it, so
// a row's place is an integer in an array indexed by its slot: a new list
// moves integers, and the row objects stay untouched until a view reads
// them.
struct DownloadRowSlots {
    QList<int> ofRows;                  // of each shown row, in order
    DownloadItemKeyHash<int> slotOfIdentity; // the slot each identity keeps
    int count = 0;                      // slots handed out
    bool unique = true;                 // no identity listed twice
    QHash<qint64, int> liveRowById;     // as the placement of these rows gave them
    QList<int> madeAtOnce;
    quint64 epoch = 0;                  // moves whenever any of the above does
};

// Where the rows of a new list come from, worked out beside its assembly,
// off the main thread.
struct DownloadRowPlacement {
    QList<int> ofRows; // of each new row
    // Each shown row's new place, -1 for one that goes; empty for a patch,
    // which says so itself.
    QList<int> keptOrder;
    // The identities with the new ones among them, when there are new ones.
    std::optional<DownloadItemKeyHash<int>> slotOfIdentity;
    int count = 0;
    bool unique = true;
    // The row of each download whose progress can still move.
    QHash<qint64, int> liveRowById;
    // The rows that are not a single download's, made with the list.
    QList<int> madeAtOnce;
    quint64 epoch = 0; // of the slots it was placed from
};

namespace DownloadRowPlaces {
// Statuses whose byte counts the progress registry may still move.
bool showsLiveProgress(DownloadStatus status);
// The places of a new list of `items`, from the shown rows' `shown` slots
// and `shownIdentities`.
DownloadRowPlacement place(const DownloadRowSlots& shown, const QList<DownloadItemKey>& shownIdentities,
                           const QList<DownloadListItem>& items, const QList<DownloadItemKey>& identities);
// The places of the items a patch left, from the shown rows' slots.
DownloadRowPlacement placePatch(const DownloadRowSlots& shown, const DownloadListAssembler::Patch& patch,
                                const QList<DownloadListItem>& items,
                                const QList<DownloadItemKey>& identities);
} // namespace DownloadRowPlaces

} // namespace korvel
