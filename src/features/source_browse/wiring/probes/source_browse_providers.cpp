#include "features/source_browse/wiring/probes/source_browse_providers.h"

#include "core/auth/cookie_lease_file.h"
#include "core/errors/result.h"
#include "core/providers/current_value.h"
#include "features/extraction/data/article_metadata/article_visual_metadata_loader.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/extraction/wiring/gallery_dl_providers.h"
#include "features/extraction/wiring/tiktok_providers.h"
#include "features/following/wiring/following_providers.h"
#include "features/playlists/data/youtube_playlist_providers.h"
#include "features/settings/domain/browser_cookie_source.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/domain/stored_proxy_snapshot.h"
#include "features/settings/wiring/settings_store_providers.h"
#include "features/source_browse/data/source_browse_adapter_set.h"
#include "features/url_intake/domain/url_classifier_service.h"
#include "features/youtube_search/wiring/youtube_search_providers.h"

namespace korvel {

namespace {

// Each call runs on a repository kept alive by its frame, so a probe in
// flight survives a rebuild of the factory.
QCoro::Task<Result<PlaylistListing>>
browseListPlaylist(std::shared_ptr<const YouTubePlaylistRepository> repository, QString url, int startIndex,
                   int endIndex) {
    auto listing = repository->getPlaylistInfo(url, startIndex, endIndex);
    co_return co_await std::move(listing);
}

using ChannelCall = LegacyYouTubeChannelBrowseAdapter::Call;

QCoro::Task<Result<ChannelRangeLoad>> browseListChannelRange(std::shared_ptr<const YouTubeChannelRepository> repository,
                                                             ChannelCall call, int startIndex, int endIndex) {
    const YouTubeChannelRepository withCookies = repository->copyWith(call.cookiesFile);
    auto listing = withCookies.getChannelRange(endIndex, startIndex, call.url, call.proxyUrl);
    co_return co_await std::move(listing);
}

QCoro::Task<Result<ChannelInfo>> browseChannelMetadata(std::shared_ptr<const YouTubeChannelRepository> repository,
                                                       ChannelCall call) {
    const YouTubeChannelRepository withCookies = repository->copyWith(call.cookiesFile);
    auto reading = withCookies.getChannelMetadata(call.url, call.proxyUrl);
    co_return co_await std::move(reading);
}

QCoro::Task<Result<QList<YouTubeSearchResult>>>
browseSearchPage(std::shared_ptr<const YouTubeSearchRepository> repository, ChannelCall call, int startIndex,
                 int endIndex) {
    const YouTubeSearchRepository withCookies = repository->copyWith(call.cookiesFile);
    auto listing = withCookies.searchPage(call.url, startIndex, endIndex, call.proxyUrl);
    co_return co_await std::move(listing);
}

QCoro::Task<YtDlpVideoInfo> browseExtractMedia(std::shared_ptr<YtDlpDataSource> ytdlp, QString url) {
    auto extracting = ytdlp->extractInfo(url);
    co_return co_await std::move(extracting);
}

QCoro::Task<GalleryDlInfo> browseResolveTikTokPost(std::shared_ptr<TikTokCatalogDataSource> catalog,
                                                   QString url, std::optional<QString> proxyUrl) {
    auto resolving = catalog->extractInfo(url, proxyUrl);
    co_return co_await std::move(resolving);
}

// A missing or timed-out cookie snapshot only means the call goes without cookies.
QCoro::Task<CookieLease> leaseOrNone(QCoro::Task<CookieLease> leasing) {
    const Caught<CookieLease> lease = co_await caught(std::move(leasing));
    co_return lease.isSuccess() ? *lease.dataOrNull() : CookieLease();
}

QCoro::Task<CookieLease> browseFreshCookieLease(std::shared_ptr<const FreshCookieLeases> leases, QString url) {
    return leaseOrNone(leases->lease(std::move(url)));
}

// The profile's pages share the URL's kept lease.
QCoro::Task<CookieLease> browseKeptCookieLease(CookieLeaseEntries leases, QString url) {
    return leaseOrNone(leases(url)()->future());
}

QCoro::Task<Result<InstagramProfilePage>>
browseLoadInstagramProfile(CookieLeaseEntries leases, std::shared_ptr<GalleryDlDataSource> gallery,
                           std::shared_ptr<BrowserCookieSource> browsers, QString url, int startIndex,
                           int endIndex, std::optional<QString> proxyUrl) {
    auto leasing = browseKeptCookieLease(leases, url);
    const std::shared_ptr<const CookieLeaseFile> lease = co_await std::move(leasing);
    const std::optional<QString> cookiesFile = lease ? std::optional<QString>(lease->path()) : std::nullopt;
    const std::optional<QString> cookiesFromBrowser =
        cookiesFile ? std::nullopt : browsers->cookiesFromBrowserArg();
    auto loading = caught(gallery->extractInstagramProfilePage(url, cookiesFile, cookiesFromBrowser, startIndex,
                                                               endIndex, proxyUrl));
    co_return co_await std::move(loading);
}

struct SourceBrowseDependencies {
    CookieLeaseEntries keptLeases;
    std::shared_ptr<const FreshCookieLeases> freshLeases;
    std::shared_ptr<YtDlpDataSource> ytdlp;
    std::shared_ptr<GalleryDlDataSource> gallery;
    std::shared_ptr<TikTokCatalogDataSource> tiktok;
    std::shared_ptr<BrowserCookieSource> browsers;
    std::shared_ptr<ProxySource> proxyUrl;
};

QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>>
buildSourceProbeFactory(QCoro::Task<YouTubePlaylistRepository> playlists,
                        QCoro::Task<YouTubeChannelRepository> channels, QCoro::Task<YouTubeSearchRepository> searches,
                        SourceBrowseDependencies deps) {
    YouTubePlaylistRepository playlistValue = co_await std::move(playlists);
    YouTubeChannelRepository channelValue = co_await std::move(channels);
    const auto searchRepository = std::make_shared<const YouTubeSearchRepository>(co_await std::move(searches));
    const auto playlistRepository =
        std::make_shared<const YouTubePlaylistRepository>(std::move(playlistValue));
    const auto channelRepository = std::make_shared<const YouTubeChannelRepository>(std::move(channelValue));

    SourceBrowseLoaders loaders;
    loaders.resolveTikTokPost = [tiktok = deps.tiktok](QString url, std::optional<QString> proxyUrl) {
        return browseResolveTikTokPost(tiktok, std::move(url), std::move(proxyUrl));
    };
    loaders.listPlaylist = [playlistRepository](QString url, int startIndex, int endIndex) {
        return browseListPlaylist(playlistRepository, std::move(url), startIndex, endIndex);
    };
    loaders.extractMedia = [ytdlp = deps.ytdlp](QString url) {
        return browseExtractMedia(ytdlp, std::move(url));
    };
    loaders.loadArticleMetadata = &loadArticleVisualMetadata;
    loaders.loadInstagramProfile = [leases = deps.keptLeases, gallery = deps.gallery,
                                    browsers = deps.browsers](QString url, int startIndex, int endIndex,
                                                              std::optional<QString> proxyUrl) {
        return browseLoadInstagramProfile(leases, gallery, browsers, std::move(url), startIndex, endIndex,
                                          std::move(proxyUrl));
    };
    loaders.channel.range = [channelRepository](ChannelCall call, int startIndex, int endIndex) {
        return browseListChannelRange(channelRepository, std::move(call), startIndex, endIndex);
    };
    loaders.channel.metadata = [channelRepository](ChannelCall call) {
        return browseChannelMetadata(channelRepository, std::move(call));
    };
    loaders.channel.playlistsPage = [searchRepository](ChannelCall call, int startIndex, int endIndex) {
        return browseSearchPage(searchRepository, std::move(call), startIndex, endIndex);
    };
    loaders.searchPage = [searchRepository](QString url, int startIndex, int endIndex,
                                            std::optional<QString> proxyUrl) {
        return browseSearchPage(searchRepository, {std::move(url), std::nullopt, std::move(proxyUrl)}, startIndex,
                                endIndex);
    };
    loaders.refreshCookies = [leases = deps.freshLeases](QString url) {
        return browseFreshCookieLease(leases, std::move(url));
    };
    SourceBrowseAdapters adapters = sourceBrowseAdaptersInRoutingOrder(loaders);

    co_return std::make_shared<SourceProbeCoordinatorFactory>(
        [](const QString& input) { return UrlClassifierService().classifySource(input); },
        std::move(adapters), std::move(deps.proxyUrl));
}

} // namespace

const Provider<AsyncValue<std::shared_ptr<SourceProbeCoordinatorFactory>>>
    sourceProbeCoordinatorFactoryProvider(
        QStringLiteral("sourceProbeCoordinatorFactoryProvider"), [](ProviderRef& ref) {
            auto playlists = ref.watch(youtubePlaylistRepositoryProvider).future();
            auto channels = ref.watch(youtubeChannelRepositoryProvider).future();
            auto searches = ref.watch(youtubeSearchRepositoryProvider).future();
            SourceBrowseDependencies deps{.keptLeases = CookieLeaseEntries(ref.container(), cookiesFileForUrlProvider)};
            deps.freshLeases = ref.watchShared(freshCookieLeasesProvider);
            deps.ytdlp = ref.watchShared(ytdlpDataSourceProvider);
            deps.gallery = ref.watchShared(galleryDlDataSourceProvider);
            deps.tiktok = ref.watchShared(tiktokCatalogDataSourceProvider);
            deps.browsers = ref.readShared(browserCookieSourceProvider);
            deps.proxyUrl = storedProxySnapshot(ref.readShared(settingsStoreProvider));
            return AsyncValue<std::shared_ptr<SourceProbeCoordinatorFactory>>(
                buildSourceProbeFactory(std::move(playlists), std::move(channels), std::move(searches),
                                        std::move(deps)));
        });

QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>>
readSourceProbeCoordinatorFactory(ProviderContainer& container) {
    const auto value = container.readShared(sourceProbeCoordinatorFactoryProvider);
    auto waiting = value->future();
    co_return co_await std::move(waiting);
}

} // namespace korvel
