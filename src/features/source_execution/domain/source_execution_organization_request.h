#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Where an accepted source execution saves and how it is organised: a
// non-blank collection name asks for a library folder, a non-blank player
// playlist name for a player playlist.
struct SourceExecutionOrganizationRequest {
    std::optional<QString> destinationPath;
    std::optional<QString> requestedCollectionName;
    std::optional<QString> requestedPlayerPlaylistName;
    bool operator==(const SourceExecutionOrganizationRequest&) const = default;
};

// Whether an accepted execution downloads now or waits for a live stream.
enum class SourceExecutionRequestedAction { run, watchLive };

} // namespace korvel
