#pragma once

#include "core/providers/provider.h"
#include "features/playlists/presentation/youtube_playlist_sheet_runner.h"

namespace korvel {

class ProviderContainer;
class YouTubePlaylistNotifier;

// The one playlist listing of the application. It outlives every sheet: the
// next sheet's first load replaces what the last one showed.
extern const Provider<YouTubePlaylistNotifier> youtubePlaylistProvider;

// What a playlist sheet reads from the container, each when it opens.
YouTubePlaylistSheetSources youtubePlaylistSheetSources(ProviderContainer& container);

} // namespace korvel
