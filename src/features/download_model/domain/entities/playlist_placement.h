#pragma once

#include <QString>

namespace korvel {

// Where a download of a playlist or a batch sits: the group its row is filed
// into, its place in the group and the group's title.
struct PlaylistPlacement {
    QString groupId;
    qint64 position = 0;
    QString title;
    bool operator==(const PlaylistPlacement&) const = default;
};

} // namespace korvel
