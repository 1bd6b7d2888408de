#pragma once

#include <QList>
#include <utility>
#include <vector>

namespace korvel {

// Puts `list` in a new order in place: afterwards position i holds what was
// at `order[i]`. Items of the lists are large, so each is moved once along
// its cycle instead of into a freshly allocated list.
template <class T> void reorderInPlace(QList<T>& list, const std::vector<int>& order) {
    std::vector<bool> placed(order.size(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start] || order[start] == int(start)) {
            placed[start] = true;
            continue;
        }
        T held = std::move(list[qsizetype(start)]);
        size_t at = start;
        while (size_t(order[at]) != start) {
            list[qsizetype(at)] = std::move(list[qsizetype(order[at])]);
            placed[at] = true;
            at = size_t(order[at]);
        }
        list[qsizetype(at)] = std::move(held);
        placed[at] = true;
    }
}

} // namespace korvel
