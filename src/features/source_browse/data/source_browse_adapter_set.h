#pragma once

#include "features/extraction/domain/extraction/article_visual_metadata.h"
#include "features/source_browse/data/legacy_instagram_author_browse_adapter.h"
#include "features/source_browse/data/legacy_youtube_channel_browse_adapter.h"
#include "features/source_browse/data/legacy_youtube_search_browse_adapter.h"
#include "features/source_browse/data/source_browse_loaders.h"
#include "features/source_browse/data/tikwm_direct_media_browse_adapter.h"
#include "features/source_browse/domain/source_probe_coordinator.h"

namespace korvel {

// What the browse adapters list and extract through.
struct SourceBrowseLoaders {
    TikwmDirectMediaBrowseAdapter::PostInfoExtractor resolveTikTokPost;
    PlaylistRangeLoader listPlaylist;
    MediaInfoExtractor extractMedia;
    ArticleMetadataLoader loadArticleMetadata;
    LegacyInstagramAuthorBrowseAdapter::ProfilePageLoader loadInstagramProfile;
    LegacyYouTubeChannelBrowseAdapter::Loaders channel;
    YouTubeSearchPageLoader searchPage;
    LegacyYouTubeChannelBrowseAdapter::CookieRefresh refreshCookies;
};

// The seven adapters in routing order: a TikTok post before any other
// single URL, playlists, the two creators, searches, then channels.
SourceBrowseAdapters sourceBrowseAdaptersInRoutingOrder(const SourceBrowseLoaders& loaders);

} // namespace korvel
