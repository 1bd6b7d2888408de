/*
 * Builds the list of browse adapters, handing each one just the loaders it works through. The
 * position in the list is part of the result, so a new adapter has to be placed with care and not
 * simply appended.
 */
#include "features/source_browse/data/source_browse_adapter_set.h"

#include "features/source_browse/data/legacy_direct_media_browse_adapter.h"
#include "features/source_browse/data/legacy_instagram_author_browse_adapter.h"
#include "features/source_browse/data/legacy_tiktok_author_browse_adapter.h"
#include "features/source_browse/data/legacy_youtube_channel_browse_adapter.h"
#include "features/source_browse/data/legacy_youtube_playlist_browse_adapter.h"
#include "features/source_browse/data/legacy_youtube_search_browse_adapter.h"
#include "features/source_browse/data/tikwm_direct_media_browse_adapter.h"

namespace korvel {

// The loaders are shared, not duplicated: playlists goes to three adapters and media to two, so
// one instance can serve several adapters.
SourceBrowseAdapters sourceBrowseAdaptersInRoutingOrder(const SourceBrowseLoaders& loaders) {
    SourceBrowseAdapters adapters;
    // Claims only single TikTok posts, so standing first it takes those and leaves other inputs to
    // the adapters after it.
    adapters << std::make_shared<TikwmDirectMediaBrowseAdapter>(loaders.tiktokPosts);
    adapters << std::make_shared<LegacyDirectMediaBrowseAdapter>(loaders.playlists, loaders.media,
                                                                 loaders.articles);
    adapters << std::make_shared<LegacyYouTubePlaylistBrowseAdapter>(loaders.playlists, loaders.media);
    adapters << std::make_shared<LegacyInstagramAuthorBrowseAdapter>(loaders.instagramProfiles);
    adapters << std::make_shared<LegacyTikTokAuthorBrowseAdapter>(loaders.playlists);
    adapters << std::make_shared<LegacyYouTubeSearchBrowseAdapter>(loaders.searchPages);
    adapters << std::make_shared<LegacyYouTubeChannelBrowseAdapter>(loaders.channels, loaders.freshCookies);
    return adapters;
}

} // namespace korvel
