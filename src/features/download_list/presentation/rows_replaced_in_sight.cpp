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
                               const QList<int>& keptOrder, int first, int end, bool atTop) {
    QList<int> stays = keptOrder;
    // The rows kept in sight that hold their places; one kept from further
    // away, or a finished one in a view at its top, comes as a new one does.
    const auto holds = [&](int r) {
        return keptOrder[r] >= 0 && !(atTop && drawnStill(shown.at(r)) && drawnStill(items.at(keptOrder[r])));
    };
    std::vector<char> kept(size_t(items.size()), 0);
    for (int r = first; r < end; ++r) {
        if (holds(r))
            kept[size_t(keptOrder[r])] = 1;
        else
            stays[r] = -1;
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
        if (r < end && !holds(r))
            continue;
        const int placeTo = r < end ? keptOrder[r] : int(items.size());
        pair({from, r, placeFrom, placeTo, from == first && r < end});
        from = r + 1;
        placeFrom = placeTo + 1;
    }
    // A kept row goes from its place only for one replacing it there: one
    // that went without would lose the index its holders follow.
    for (int r = first; atTop && r < end; ++r) {
        if (keptOrder[r] >= 0 && stays[r] < 0)
            return rowsReplacedInSight(shown, items, keptOrder, first, end, false);
    }
    return stays;
}

} // namespace korvel
