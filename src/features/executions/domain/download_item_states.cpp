/*
 * Keeps two parallel lists, ids in strictly ascending order and the state byte at the same index,
 * so a lookup is a binary search and a bulk change a single merge. Input in any order passes
 * through sortUnique before it reaches the lists. Any new edit must keep both the order and the
 * pairing.
 */
#include "features/executions/domain/download_item_states.h"

#include <algorithm>

namespace korvel {

namespace {

using Entry = DownloadItemStates::Entry;

// Sorted by id, the last of equal ids kept.
void sortUnique(QList<Entry>& entries) {
    // Stability keeps equal ids in the order given, so overwriting the kept one below leaves the
    // last: (5,a), (3,b), (5,c) becomes (3,b), (5,c).
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    qsizetype kept = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (kept > 0 && entries[kept - 1].first == entries[i].first)
            entries[kept - 1] = entries[i];
        else
            entries[kept++] = entries[i];
    }
    entries.resize(kept);
}

} // namespace

DownloadItemStates::DownloadItemStates(std::initializer_list<Entry> entries)
    : DownloadItemStates(of(QList<Entry>(entries))) {}

DownloadItemStates DownloadItemStates::of(QList<Entry> entries) {
    sortUnique(entries);
    DownloadItemStates states;
    states.m_ids.reserve(entries.size());
    states.m_states.reserve(entries.size());
    for (const Entry& entry : std::as_const(entries)) {
        states.m_ids.append(entry.first);
        states.m_states.append(quint8(entry.second));
    }
    return states;
}

// The index serves both lists; -1 means not listed.
qsizetype DownloadItemStates::at(qint64 id) const {
    const auto it = std::lower_bound(m_ids.cbegin(), m_ids.cend(), id);
    return it != m_ids.cend() && *it == id ? it - m_ids.cbegin() : -1;
}

std::optional<DownloadItemStates::ItemState> DownloadItemStates::find(qint64 id) const {
    const qsizetype i = at(id);
    return i < 0 ? std::nullopt : std::optional(ItemState(m_states.at(i)));
}

bool DownloadItemStates::assign(qint64 id, ItemState state) {
    const qsizetype i = at(id);
    if (i < 0)
        return false;
    // Writing through the non-const operator detaches a shared list, so an unchanged state is left
    // alone to avoid the copy.
    if (m_states.at(i) != quint8(state))
        m_states[i] = quint8(state);
    return true;
}

// An id in both lists stays, with its new state. Ids 1, 3, 5 with 3 and 5 gone and 2 and 5 set end
// as 1, 2, 5.
void DownloadItemStates::change(const QList<qint64>& gone, QList<Entry> set) {
    if (gone.isEmpty() && set.isEmpty())
        return;
    QList<qint64> going = gone;
    std::sort(going.begin(), going.end());
    sortUnique(set);
    QList<qint64> ids;
    QList<quint8> states;
    ids.reserve(m_ids.size() + set.size());
    states.reserve(m_ids.size() + set.size());
    qsizetype g = 0;
    qsizetype s = 0;
    for (qsizetype i = 0; i < m_ids.size(); ++i) {
        const qint64 id = m_ids.at(i);
        for (; s < set.size() && set.at(s).first < id; ++s) {
            ids.append(set.at(s).first);
            states.append(quint8(set.at(s).second));
        }
        if (s < set.size() && set.at(s).first == id) {
            ids.append(id);
            states.append(quint8(set.at(s++).second));
            continue;
        }
        // The index only moves forward. It also steps over repeated ids, ids not in the table and
        // those a set entry has overruled.
        while (g < going.size() && going.at(g) < id)
            ++g;
        if (g < going.size() && going.at(g) == id)
            continue;
        ids.append(id);
        states.append(m_states.at(i));
    }
    // What is left lies above the last old id, or the table was empty.
    for (; s < set.size(); ++s) {
        ids.append(set.at(s).first);
        states.append(quint8(set.at(s).second));
    }
    m_ids = std::move(ids);
    m_states = std::move(states);
}

} // namespace korvel
