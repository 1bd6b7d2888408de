#pragma once

#include <QList>
#include <utility>
#include <vector>

namespace korvel {

// Puts `list` in a new order in place: afterwards position i holds what was
// at `order[i]`. Items of the lists are large, so each is moved once along
// its cycle instead of into a freshly allocated list.
template <class T> void reorderInPlace(QList<T>& list, const std::vector<int>& order) {
    // Detached once, not at every access.
    T* const items = list.data();
    std::vector<bool> placed(order.size(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start] || order[start] == int(start)) {
            placed[start] = true;
            continue;
        }
        T held = std::move(items[start]);
        size_t at = start;
        while (size_t(order[at]) != start) {
            items[at] = std::move(items[order[at]]);
            placed[at] = true;
            at = size_t(order[at]);
        }
        items[at] = std::move(held);
        placed[at] = true;
    }
}

} // namespace korvel
