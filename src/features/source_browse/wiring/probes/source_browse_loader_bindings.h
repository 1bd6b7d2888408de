#pragma once

#include "core/providers/current_value.h"
#include "features/download_runtime/data/run_sources/cookie_leases.h"
#include "features/source_browse/data/source_browse_adapter_set.h"

#include <memory>

namespace korvel {

class ArticleMetadataSource;
class BrowserCookieSource;
class GalleryDlDataSource;
class TikTokCatalogDataSource;
class YouTubePlaylistRepository;
class YouTubeSearchRepository;
class YtDlpDataSource;

// The repositories and data sources the running application browses through.
struct SourceBrowseServices {
    std::shared_ptr<const YouTubePlaylistRepository> playlists;
    std::shared_ptr<const YouTubeChannelRepository> channels;
    std::shared_ptr<const YouTubeSearchRepository> searches;
    std::shared_ptr<YtDlpDataSource> ytdlp;
    std::shared_ptr<GalleryDlDataSource> gallery;
    std::shared_ptr<TikTokCatalogDataSource> tiktok;
    std::shared_ptr<BrowserCookieSource> browsers;
    std::shared_ptr<ArticleMetadataSource> articles;
    // The profile pages of one URL share its kept lease.
    CookieLeaseEntries keptLeases;
    std::shared_ptr<const FreshCookieLeases> freshLeases;
};

// The browse adapters' loaders over those services. Each call runs in a
// frame that keeps its service alive, so a probe in flight survives a
// rebuild of the factory.
SourceBrowseLoaders sourceBrowseLoadersOver(const SourceBrowseServices& services);

} // namespace korvel
