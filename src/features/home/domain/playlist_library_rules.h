#pragma once

#include "core/errors/app_exception.h"
#include "features/downloads/domain/state/download_filter_state.h"
#include "features/downloads/domain/state/playlist_library.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace korvel {

// The translation key that names a kind of group in the manager.
QString playlistKindLabelKey(PlaylistLibraryKind kind);

// A member that the player can take: a finished video or audio file.
bool isPlayableMember(const DownloadEntity& download);

// The groups the manager shows under its filters, in their order: a group
// keeps the members that pass the platform, status, date and watch filters,
// and, unless its title holds the search text, those that match it; a group
// left without members is dropped, except a group that never had any while
// no member filter is set and the search is empty or in its title.
QList<PlaylistLibraryItem> visiblePlaylistsForManager(
    const QList<PlaylistLibraryItem>& items, const FilterState& filter, const QDateTime& now,
    const std::function<double(const DownloadEntity&)>& watchFraction, const TextLookup& tr);

// The member order after moving `id` by `step` (-1 up, +1 down), or none
// when it is not a member or would leave the list.
std::optional<QList<qint64>> movedPlaylistOrder(const QList<qint64>& order, qint64 id, int step);

} // namespace korvel
