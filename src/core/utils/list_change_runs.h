#pragma once

#include <QList>
#include <vector>

namespace korvel {

// A list model tells a change as runs of removed and inserted rows, each run
// a pair of signals a view answers; past this many a reset costs less.
inline constexpr int kMostChangeRuns = 64;

// How many runs of removed rows and of inserted rows turn a list into the
// next one: `keptOrder` gives each current row's place in the next list of
// `nextSize` rows, -1 for a row that goes.
inline int changeRuns(const QList<int>& keptOrder, int nextSize) {
    int runs = 0;
    std::vector<char> kept(size_t(nextSize), 0);
    for (qsizetype i = 0; i < keptOrder.size(); ++i) {
        if (keptOrder[i] < 0)
            runs += (i == 0 || keptOrder[i - 1] >= 0) ? 1 : 0;
        else
            kept[size_t(keptOrder[i])] = 1;
    }
    for (size_t i = 0; i < kept.size(); ++i)
        runs += (!kept[i] && (i == 0 || kept[i - 1])) ? 1 : 0;
    return runs;
}

// Hands `remove(first, last)` each run of current rows that `keptOrder` marks
// as going (-1), the last run first, so the rows of the runs still to come
// keep their places while a list model removes one run after the other.
template <class RemoveRun> void forEachGoingRunFromTheEnd(const QList<int>& keptOrder, RemoveRun&& remove) {
    for (int i = int(keptOrder.size()) - 1; i >= 0;) {
        if (keptOrder[i] >= 0) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && keptOrder[first - 1] < 0)
            --first;
        remove(first, i);
        i = first - 1;
    }
}

} // namespace korvel
