#include "features/download_list/presentation/rows_replaced_in_sight.h"

#include <vector>

namespace korvel {

namespace {

bool drawnStill(const DownloadListItem& item) {
    const auto* single = std::get_if<SingleItem>(&item);
    return single && (single->download->status == DownloadStatus::completed ||
                      single->download->status == DownloadStatus::failed);
}

// Pairs the still rows that go, `from` to `to` (not included), with the
// still rows that come at places `placeFrom` to `placeTo` (not included),
// from the start of both or from their ends.
struct Gap {
    int from;
    int to;
    int placeFrom;
    int placeTo;
    bool fromEnds;
};

} // namespace

QList<int> rowsReplacedInSight(const QList<DownloadListItem>& shown, const QList<DownloadListItem>& items,
                               const QList<int>& keptOrder, int first, int end) {
    QList<int> stays = keptOrder;
    // The places of the rows kept in sight; a row kept from further away
    // comes into sight as a new one does.
    std::vector<char> kept(size_t(items.size()), 0);
    for (int r = first; r < end; ++r) {
        if (keptOrder[r] >= 0)
            kept[size_t(keptOrder[r])] = 1;
    }
    const auto comes = [&](int place) { return !kept[size_t(place)] && drawnStill(items.at(place)); };
    const auto pair = [&](const Gap& gap) {
        const int step = gap.fromEnds ? -1 : 1;
        int r = gap.fromEnds ? gap.to - 1 : gap.from;
        int place = gap.fromEnds ? gap.placeTo - 1 : gap.placeFrom;
        const auto inRows = [&] { return r >= gap.from && r < gap.to; };
        const auto inPlaces = [&] { return place >= gap.placeFrom && place < gap.placeTo; };
        while (inRows() && inPlaces()) {
            if (!drawnStill(shown.at(r))) {
                r += step;
                continue;
            }
            if (!comes(place)) {
                place += step;
                continue;
            }
            stays[r] = place;
            r += step;
            place += step;
        }
    };
    int from = first;
    int placeFrom = 0;
    for (int r = first; r <= end; ++r) {
        if (r < end && keptOrder[r] < 0)
            continue;
        const int placeTo = r < end ? keptOrder[r] : int(items.size());
        pair({from, r, placeFrom, placeTo, from == first && r < end});
        from = r + 1;
        placeFrom = placeTo + 1;
    }
    return stays;
}

} // namespace korvel
