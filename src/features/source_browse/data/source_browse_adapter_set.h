#pragma once

#include "features/source_browse/data/source_browse_ports.h"
#include "features/source_browse/domain/source_probe_coordinator.h"

#include <memory>

namespace korvel {

class ArticleMetadataSource;
class FreshCookieLeases;

// What the browse adapters list and extract through; every one is
// required, and building the adapters without one fails, naming it.
struct SourceBrowseLoaders {
    std::shared_ptr<TikTokPostResolver> tiktokPosts;
    std::shared_ptr<PlaylistRangeLoader> playlists;
    std::shared_ptr<MediaInfoExtractor> media;
    std::shared_ptr<ArticleMetadataSource> articles;
    std::shared_ptr<InstagramProfilePageLoader> instagramProfiles;
    std::shared_ptr<YouTubeChannelLoader> channels;
    std::shared_ptr<YouTubeSearchPageLoader> searchPages;
    std::shared_ptr<const FreshCookieLeases> freshCookies;
};

// The seven adapters in routing order: a TikTok post before any other
// single URL, playlists, the two creators, searches, then channels.
SourceBrowseAdapters sourceBrowseAdaptersInRoutingOrder(const SourceBrowseLoaders& loaders);

} // namespace korvel
