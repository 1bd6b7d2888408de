#include "features/source_browse/data/source_browse_adapter_set.h"

#include "features/source_browse/data/legacy_direct_media_browse_adapter.h"
#include "features/source_browse/data/legacy_tiktok_author_browse_adapter.h"
#include "features/source_browse/data/legacy_youtube_playlist_browse_adapter.h"
#include "features/source_browse/data/legacy_youtube_search_browse_adapter.h"

namespace korvel {

SourceBrowseAdapters sourceBrowseAdaptersInRoutingOrder(const SourceBrowseLoaders& loaders) {
    SourceBrowseAdapters adapters;
    adapters << std::make_shared<TikwmDirectMediaBrowseAdapter>(loaders.resolveTikTokPost);
    adapters << std::make_shared<LegacyDirectMediaBrowseAdapter>(loaders.listPlaylist, loaders.extractMedia,
                                                                 loaders.loadArticleMetadata);
    adapters << std::make_shared<LegacyYouTubePlaylistBrowseAdapter>(loaders.listPlaylist,
                                                                     loaders.extractMedia);
    adapters << std::make_shared<LegacyInstagramAuthorBrowseAdapter>(loaders.loadInstagramProfile);
    adapters << std::make_shared<LegacyTikTokAuthorBrowseAdapter>(loaders.listPlaylist);
    adapters << std::make_shared<LegacyYouTubeSearchBrowseAdapter>(loaders.searchPage);
    adapters << std::make_shared<LegacyYouTubeChannelBrowseAdapter>(loaders.channel, loaders.refreshCookies);
    return adapters;
}

} // namespace korvel
