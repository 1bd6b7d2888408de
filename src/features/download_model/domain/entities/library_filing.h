#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Where a new download is filed in the library: its collection and the user
// playlist it joins (an existing one, or one created with the given id and title).
struct LibraryFiling {
    std::optional<QString> collectionId;
    std::optional<QString> userPlaylistId;
    std::optional<QString> newUserPlaylistId;
    std::optional<QString> newUserPlaylistTitle;
    bool operator==(const LibraryFiling&) const = default;
};

} // namespace korvel
