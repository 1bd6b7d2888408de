#pragma once

#include "features/playlists/domain/playlist_execution_item.h"

#include <QList>
#include <initializer_list>
#include <optional>
#include <utility>

namespace korvel {

// The execution item state each download implies, by download id: the ids
// in ascending order and a state byte beside each, nine bytes a download
// where a hash table took some thirty. Copies share the table until one of
// them changes it.
class DownloadItemStates final {
public:
    using ItemState = PlaylistExecutionItemState;
    using Entry = std::pair<qint64, ItemState>;

    DownloadItemStates() = default;
    // In any order; of an id given twice, the last state.
    DownloadItemStates(std::initializer_list<Entry> entries);
    static DownloadItemStates of(QList<Entry> entries);

    qsizetype size() const { return m_ids.size(); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    // Ascending.
    const QList<qint64>& ids() const { return m_ids; }
    bool contains(qint64 id) const { return find(id).has_value(); }
    std::optional<ItemState> find(qint64 id) const;

    // Sets the state of a listed id; false, changing nothing, for one not listed.
    bool assign(qint64 id, ItemState state);
    // Takes `gone` out, then sets each of `set`, listed or not: one walk of the table.
    void change(const QList<qint64>& gone, QList<Entry> set);

    bool operator==(const DownloadItemStates& other) const = default;

private:
    qsizetype at(qint64 id) const;

    QList<qint64> m_ids;
    QList<quint8> m_states;
};

} // namespace korvel
