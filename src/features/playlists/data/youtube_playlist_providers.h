#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "features/playlists/data/youtube_playlist_repository.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class PlaylistExecutionEnumerator;
class ProviderContainer;

// The playlist listing over the managed yt-dlp, with deno as its JavaScript
// runtime when installed; fails "yt-dlp binary not found" when yt-dlp does
// not appear in time.
extern const Provider<AsyncValue<YouTubePlaylistRepository>> youtubePlaylistRepositoryProvider;

// Where the playlist execution coordinator gets its listing of playlist items.
class PlaylistExecutionListings {
public:
    virtual ~PlaylistExecutionListings() = default;
    // Fails while the tools are not ready.
    virtual QCoro::Task<std::shared_ptr<const PlaylistExecutionEnumerator>> enumerator() = 0;
};

// The listing over the repository above, read anew on each call: a tool
// refresh builds the repository again.
std::shared_ptr<PlaylistExecutionListings> containerPlaylistListings(ProviderContainer& container);

} // namespace korvel
