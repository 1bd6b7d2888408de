#pragma once

#include "features/media_types/domain/playlist_info.h"
#include "features/media_types/domain/playlist_video.h"

namespace korvel {

namespace bridge {
struct PlaylistInfoDto;
struct PlaylistVideoDto;
} // namespace bridge

// The engine's listing records as the application's values: counts become
// integers and a release time in epoch seconds a UTC date-time.
PlaylistInfo playlistInfoFromNative(const bridge::PlaylistInfoDto& dto);
PlaylistVideo playlistVideoFromNative(const bridge::PlaylistVideoDto& dto);

} // namespace korvel
