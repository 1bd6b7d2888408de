#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "features/playlists/data/youtube_playlist_repository.h"

namespace korvel {

// The playlist listing over the managed yt-dlp, with deno as its JavaScript
// runtime when installed; fails "yt-dlp binary not found" when yt-dlp does
// not appear in time.
extern const Provider<AsyncValue<YouTubePlaylistRepository>> youtubePlaylistRepositoryProvider;

} // namespace korvel
