#include "features/download_list/presentation/download_row_places.h"

#include "features/download_model/domain/entities/status_families.h"

#include <algorithm>

namespace korvel::DownloadRowPlaces {

namespace {

// Hands out slots for a new list: the slot an identity keeps, a new one
// for an identity never listed, and one of its own for an identity the
// list holds twice, which no lookup finds.
class SlotHandout {
public:
    explicit SlotHandout(const DownloadRowSlots& shown, DownloadRowPlacement& out)
        : m_shown(shown), m_out(out), m_taken(size_t(shown.count), 0) {
        m_out.count = shown.count;
        m_out.unique = true;
        m_out.epoch = shown.epoch;
    }
    bool taken(int slot) const { return m_taken[size_t(slot)] != 0; }
    void take(int slot) { m_taken[size_t(slot)] = 1; }
    // The slot `identity` keeps, -1 for none.
    int kept(const DownloadItemKey& identity) const {
        if (const int* added = m_added.find(identity))
            return *added;
        return m_shown.slotOfIdentity.value(identity, -1);
    }
    // The slot for `identity`, taken; `found` is what `kept` gave.
    int claim(const DownloadItemKey& identity, int found) {
        if (found >= 0 && !taken(found)) {
            take(found);
            return found;
        }
        const int slot = m_out.count++;
        m_taken.push_back(1);
        if (found >= 0)
            m_out.unique = false;
        else
            m_added.insert(identity, slot);
        return slot;
    }
    void finish() {
        if (m_added.isEmpty())
            return;
        DownloadItemKeyHash<int> all = m_shown.slotOfIdentity;
        all.insertAll(m_added);
        m_out.slotOfIdentity = std::move(all);
    }

private:
    const DownloadRowSlots& m_shown;
    DownloadRowPlacement& m_out;
    std::vector<char> m_taken;
    DownloadItemKeyHash<int> m_added;
};

// Whether the row of `item` at `i` has live progress, or stands for more
// than a single download.
void findRowToMake(const DownloadListItem& item, int i, DownloadRowPlacement& out) {
    if (!std::holds_alternative<SingleItem>(item))
        out.madeAtOnce.append(i);
    DownloadListItems::forEachDownload(item, [&](const DownloadEntity& d) {
        if (showsLiveProgress(d.status))
            out.liveRowById.insert(d.id, i);
    });
}

void findRowsToMake(const QList<DownloadListItem>& items, DownloadRowPlacement& out) {
    for (int i = 0; i < items.size(); ++i)
        findRowToMake(items[i], i, out);
}

// The rows a patch left that have live progress or stand for more than a
// single download: the shown ones at their new places, and those it put in.
void findPatchedRowsToMake(const DownloadRowSlots& shown, const DownloadListAssembler::Patch& patch,
                           const QList<DownloadListItem>& items, DownloadRowPlacement& out) {
    const std::vector<int>& removed = patch.removed;
    const std::vector<int>& inserted = patch.inserted;
    // A shown row's new place, -1 for one the patch took out or made again.
    const auto newPlace = [&](int at) {
        const auto gone = std::lower_bound(removed.cbegin(), removed.cend(), at);
        if (gone != removed.cend() && *gone == at)
            return -1;
        int place = at - int(gone - removed.cbegin());
        for (const int put : inserted) {
            if (put > place)
                break;
            ++place;
        }
        return std::binary_search(patch.replaced.cbegin(), patch.replaced.cend(), place) ? -1 : place;
    };
    for (auto it = shown.liveRowById.cbegin(); it != shown.liveRowById.cend(); ++it) {
        if (const int place = newPlace(it.value()); place >= 0)
            out.liveRowById.insert(it.key(), place);
    }
    for (const int at : shown.madeAtOnce) {
        if (const int place = newPlace(at); place >= 0)
            out.madeAtOnce.append(place);
    }
    for (const std::vector<int>* made : {&inserted, &patch.replaced}) {
        for (const int at : *made)
            findRowToMake(items[at], at, out);
    }
}

} // namespace

bool showsLiveProgress(DownloadStatus status) {
    return (DownloadStatusX::isActive(status) && status != DownloadStatus::queued) || status == DownloadStatus::paused;
}

DownloadRowPlacement place(const DownloadRowSlots& shown, const QList<DownloadItemKey>& shownIdentities,
                           const QList<DownloadListItem>& items, const QList<DownloadItemKey>& identities) {
    DownloadRowPlacement out;
    SlotHandout handout(shown, out);
    const qsizetype before = shown.ofRows.size();
    std::vector<int> placeOf(size_t(shown.count), -1);
    for (qsizetype r = 0; r < before; ++r)
        placeOf[size_t(shown.ofRows[r])] = int(r);
    out.keptOrder = QList<int>(before, -1);
    out.ofRows = QList<int>(identities.size(), -1);
    // The rows mostly keep their order: follow them, and look an identity
    // up only where the two lists part.
    qsizetype next = 0;
    for (qsizetype i = 0; i < identities.size(); ++i) {
        while (next < before && out.keptOrder[next] >= 0)
            ++next;
        int slot = -1;
        if (next < before && shownIdentities[next] == identities[i]) {
            slot = shown.ofRows[next++];
            handout.take(slot);
        } else {
            slot = handout.claim(identities[i], handout.kept(identities[i]));
            const int at = slot < shown.count ? placeOf[size_t(slot)] : -1;
            // Either the rows up to it went, or it moved up alone: then the
            // next identity is the row the walk stands at.
            const bool movedUp =
                i + 1 < identities.size() && next < before && shownIdentities[next] == identities[i + 1];
            if (at >= next && !movedUp)
                next = at + 1;
        }
        out.ofRows[i] = slot;
        if (slot < shown.count && placeOf[size_t(slot)] >= 0)
            out.keptOrder[placeOf[size_t(slot)]] = int(i);
    }
    handout.finish();
    findRowsToMake(items, out);
    return out;
}

DownloadRowPlacement placePatch(const DownloadRowSlots& shown, const DownloadListAssembler::Patch& patch,
                                const QList<DownloadListItem>& items,
                                const QList<DownloadItemKey>& identities) {
    DownloadRowPlacement out;
    SlotHandout handout(shown, out);
    out.unique = shown.unique;
    QList<int> ofRows = shown.ofRows;
    for (auto removed = patch.removed.crbegin(); removed != patch.removed.crend(); ++removed)
        ofRows.removeAt(*removed);
    for (const int slot : std::as_const(ofRows))
        handout.take(slot);
    for (const int at : patch.inserted)
        ofRows.insert(at, -1);
    for (const int at : patch.inserted)
        ofRows[at] = handout.claim(identities[at], handout.kept(identities[at]));
    out.ofRows = std::move(ofRows);
    handout.finish();
    findPatchedRowsToMake(shown, patch, items, out);
    return out;
}

} // namespace korvel::DownloadRowPlaces
