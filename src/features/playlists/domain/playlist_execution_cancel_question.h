#pragma once

#include "features/playlists/domain/playlist_execution_item.h"

#include <optional>

namespace korvel {

// The counts a cancel confirmation names.
struct PlaylistExecutionCancelQuestion {
    std::optional<qint64> remaining;
    qint64 completed = 0;
    std::optional<qint64> total;
    bool operator==(const PlaylistExecutionCancelQuestion&) const = default;
};

// None when nothing is left to cancel. Before enumeration wrote items the
// counts come from what the source reported or the user picked.
std::optional<PlaylistExecutionCancelQuestion>
playlistExecutionCancelQuestion(const PlaylistExecutionSession& execution,
                                const PlaylistExecutionCancellationSummary& summary);

} // namespace korvel
