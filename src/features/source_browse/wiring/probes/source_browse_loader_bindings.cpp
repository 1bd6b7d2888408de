/*
 * Adapts the application's repositories and extractors to the loader interfaces that source
 * browsing calls. The virtual methods forward to private static coroutines and hand them shared
 * pointers or a repository copy by value. The coroutine frame then owns what the request uses,
 * even if the adapter is destroyed while the request is suspended. Proxies arrive with each call
 * and are not stored. At the end, sourceBrowseLoadersOver builds one set of adapters over a group
 * of services.
 */
#include "features/source_browse/wiring/probes/source_browse_loader_bindings.h"

#include "core/auth/cookie_lease_file.h"
#include "core/errors/result.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/playlists/data/youtube_playlist_repository.h"
#include "features/settings/domain/browser_cookie_source.h"
#include "features/youtube_search/data/youtube_search_repository.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"

namespace korvel {

namespace {

class RepositoryPlaylistRanges final : public PlaylistRangeLoader {
public:
    explicit RepositoryPlaylistRanges(std::shared_ptr<const YouTubePlaylistRepository> repository)
        : m_repository(std::move(repository)) {}

    // Not a coroutine itself: it copies m_repository into the frame of list() before returning, so
    // the task does not depend on this object afterwards.
    QCoro::Task<Result<PlaylistListing>> loadRange(QString url, int startIndex, int endIndex,
                                                   std::optional<QString> proxyUrl) override {
        return list(m_repository, std::move(url), startIndex, endIndex, std::move(proxyUrl));
    }

private:
    // Static on purpose of lifetime: a member coroutine would keep only the this pointer in its
    // frame, which does not keep the adapter or its repository alive.
    static QCoro::Task<Result<PlaylistListing>>
    list(std::shared_ptr<const YouTubePlaylistRepository> repository, QString url, int startIndex,
         int endIndex, std::optional<QString> proxyUrl) {
        // The url stays a frame variable and is not moved, so it remains valid until the awaited
        // call ends, even if that call holds it by reference.
        auto listing =
            repository->getPlaylistInfo(url, startIndex, endIndex, std::nullopt, std::move(proxyUrl));
        co_return co_await std::move(listing);
    }

    std::shared_ptr<const YouTubePlaylistRepository> m_repository;
};

class YtDlpMediaInfo final : public MediaInfoExtractor {
public:
    explicit YtDlpMediaInfo(std::shared_ptr<YtDlpDataSource> ytdlp)
        : m_ytdlp(std::move(ytdlp)) {}

    QCoro::Task<YtDlpVideoInfo> extractInfo(QString url, std::optional<QString> proxyUrl) override {
        return extract(m_ytdlp, std::move(url), std::move(proxyUrl));
    }

private:
    // Takes its own reference to the data source, so replacing the adapter during an extraction
    // does not release it.
    static QCoro::Task<YtDlpVideoInfo> extract(std::shared_ptr<YtDlpDataSource> ytdlp, QString url,
                                               std::optional<QString> proxyUrl) {
        // Only the proxy differs from the default options. The options object lives in the frame
        // and so outlasts the await below.
        YtDlpExtractOptions options;
        options.proxyUrl = std::move(proxyUrl);
        auto extracting = ytdlp->extractInfo(url, options);
        co_return co_await std::move(extracting);
    }

    std::shared_ptr<YtDlpDataSource> m_ytdlp;
};

class CatalogTikTokPosts final : public TikTokPostResolver {
public:
    explicit CatalogTikTokPosts(std::shared_ptr<TikTokCatalogDataSource> catalog)
        : m_catalog(std::move(catalog)) {}

    QCoro::Task<GalleryDlInfo> resolvePost(QString url, std::optional<QString> proxyUrl) override {
        return resolve(m_catalog, std::move(url), std::move(proxyUrl));
    }

private:
    // Url and proxy are parameters held in this frame and are still there when the catalog's task
    // resumes.
    static QCoro::Task<GalleryDlInfo> resolve(std::shared_ptr<TikTokCatalogDataSource> catalog, QString url,
                                              std::optional<QString> proxyUrl) {
        auto resolving = catalog->extractInfo(url, proxyUrl);
        co_return co_await std::move(resolving);
    }

    std::shared_ptr<TikTokCatalogDataSource> m_catalog;
};

// The profile's pages read with the URL's kept lease, else with the chosen
// browser's cookies; a missing or timed-out lease only means no cookie file.
class GalleryInstagramProfiles final : public InstagramProfilePageLoader {
public:
    // Keeps the lease lookup, not a lease: the cookies for a page are looked up when that page is
    // loaded.
    GalleryInstagramProfiles(CookieLeaseEntries leases, std::shared_ptr<GalleryDlDataSource> gallery,
                             std::shared_ptr<BrowserCookieSource> browsers)
        : m_leases(leases)
        , m_gallery(std::move(gallery))
        , m_browsers(std::move(browsers)) {}

    QCoro::Task<Result<InstagramProfilePage>> loadProfilePage(QString url, int startIndex, int endIndex,
                                                              std::optional<QString> proxyUrl) override {
        return loadPage(m_leases, m_gallery, m_browsers, std::move(url), startIndex, endIndex,
                        std::move(proxyUrl));
    }

private:
    // Works in two awaited steps: first the lease for the url, then the page itself. Cookies come
    // from one source at most, and a page is still requested when neither gives any.
    static QCoro::Task<Result<InstagramProfilePage>> loadPage(CookieLeaseEntries leases,
                                                              std::shared_ptr<GalleryDlDataSource> gallery,
                                                              std::shared_ptr<BrowserCookieSource> browsers,
                                                              QString url, int startIndex, int endIndex,
                                                              std::optional<QString> proxyUrl) {
        // A failed lease is caught as a value here, because an exception would end the page load
        // before the browser's cookies could be tried.
        auto leasing = caught(leases(url)()->future());
        const Caught<CookieLease> lease = co_await std::move(leasing);
        // Failure becomes a default lease, which tests false below, so a failed lease and an empty
        // one take the same path. The local stays in the frame until the page load has finished,
        // and the lease is held for that long.
        const CookieLease file = lease.isSuccess() ? *lease.dataOrNull() : CookieLease();
        const std::optional<QString> cookiesFile = file ? std::optional<QString>(file->path()) : std::nullopt;
        // The browser source is asked only when there is no cookie file. A lease with a path gives
        // that path and no browser argument; a failed lease gives no path and whatever
        // cookiesFromBrowserArg returns.
        const std::optional<QString> cookiesFromBrowser =
            cookiesFile ? std::nullopt : browsers->cookiesFromBrowserArg();
        // Wrapped as well, so a failed extraction reaches the caller as a Result and not as an
        // exception.
        auto loading = caught(gallery->extractInstagramProfilePage(url, cookiesFile, cookiesFromBrowser,
                                                                   startIndex, endIndex, proxyUrl));
        co_return co_await std::move(loading);
    }

    CookieLeaseEntries m_leases;
    std::shared_ptr<GalleryDlDataSource> m_gallery;
    std::shared_ptr<BrowserCookieSource> m_browsers;
};

// Each call runs on a copy of the repository with the call's cookies.
class RepositoryChannels final : public YouTubeChannelLoader {
public:
    // Two repositories are needed: ranges and metadata come from the channel repository, playlist
    // pages from the search repository.
    RepositoryChannels(std::shared_ptr<const YouTubeChannelRepository> channels,
                       std::shared_ptr<const YouTubeSearchRepository> searches)
        : m_channels(std::move(channels))
        , m_searches(std::move(searches)) {}

    QCoro::Task<Result<ChannelRangeLoad>> loadRange(YouTubeChannelCall call, int startIndex,
                                                    int endIndex) override {
        return listRange(m_channels->copyWith(call.cookiesFile), std::move(call), startIndex, endIndex);
    }
    QCoro::Task<Result<ChannelInfo>> loadMetadata(YouTubeChannelCall call) override {
        return readMetadata(m_channels->copyWith(call.cookiesFile), std::move(call));
    }
    QCoro::Task<Result<QList<YouTubeSearchResult>>> loadPlaylistsPage(YouTubeChannelCall call, int startIndex,
                                                                      int endIndex) override {
        return listPlaylists(m_searches->copyWith(call.cookiesFile), std::move(call), startIndex, endIndex);
    }

private:
    // Owns its repository copy by value. The copy is made for this call alone, so the frame is
    // what keeps it alive until the listing is done.
    static QCoro::Task<Result<ChannelRangeLoad>>
    listRange(YouTubeChannelRepository withCookies, YouTubeChannelCall call, int startIndex, int endIndex) {
        // The end index goes first here, the reverse of this method's own parameters; both are
        // plain ints, so the compiler would not notice a swap.
        auto listing = withCookies.getChannelRange(endIndex, startIndex, call.url, call.proxyUrl);
        co_return co_await std::move(listing);
    }
    // Holds its repository copy in the frame for the same reason as listRange.
    static QCoro::Task<Result<ChannelInfo>> readMetadata(YouTubeChannelRepository withCookies,
                                                         YouTubeChannelCall call) {
        auto reading = withCookies.getChannelMetadata(call.url, call.proxyUrl);
        co_return co_await std::move(reading);
    }
    static QCoro::Task<Result<QList<YouTubeSearchResult>>> listPlaylists(YouTubeSearchRepository withCookies,
                                                                         YouTubeChannelCall call,
                                                                         int startIndex, int endIndex) {
        // A channel's playlists are read as a page of results, with the channel call's url as the
        // source. Here the start index comes before the end index, unlike in getChannelRange.
        auto listing = withCookies.searchPage(call.url, startIndex, endIndex, call.proxyUrl);
        co_return co_await std::move(listing);
    }

    std::shared_ptr<const YouTubeChannelRepository> m_channels;
    std::shared_ptr<const YouTubeSearchRepository> m_searches;
};

// Uses the shared repository as it is, without a copy for cookies, since loadSearchPage receives
// none.
class RepositorySearchPages final : public YouTubeSearchPageLoader {
public:
    explicit RepositorySearchPages(std::shared_ptr<const YouTubeSearchRepository> searches)
        : m_searches(std::move(searches)) {}

    QCoro::Task<Result<QList<YouTubeSearchResult>>> loadSearchPage(QString sourceUrl, int startIndex,
                                                                   int endIndex,
                                                                   std::optional<QString> proxyUrl) override {
        return list(m_searches, std::move(sourceUrl), startIndex, endIndex, std::move(proxyUrl));
    }

private:
    // The shared pointer parameter keeps the repository alive across the await.
    static QCoro::Task<Result<QList<YouTubeSearchResult>>>
    list(std::shared_ptr<const YouTubeSearchRepository> searches, QString sourceUrl, int startIndex,
         int endIndex, std::optional<QString> proxyUrl) {
        auto listing = searches->searchPage(sourceUrl, startIndex, endIndex, proxyUrl);
        co_return co_await std::move(listing);
    }

    std::shared_ptr<const YouTubeSearchRepository> m_searches;
};

} // namespace

// The adapters copy the pointers out of services now, so services must be filled in beforehand;
// later changes to it do not reach the loaders. The argument itself need not outlive the call.
SourceBrowseLoaders sourceBrowseLoadersOver(const SourceBrowseServices& services) {
    SourceBrowseLoaders loaders;
    loaders.tiktokPosts = std::make_shared<CatalogTikTokPosts>(services.tiktok);
    loaders.playlists = std::make_shared<RepositoryPlaylistRanges>(services.playlists);
    loaders.media = std::make_shared<YtDlpMediaInfo>(services.ytdlp);
    // Passed on directly, as are the fresh leases below; these two need no adapter.
    loaders.articles = services.articles;
    loaders.instagramProfiles =
        std::make_shared<GalleryInstagramProfiles>(services.keptLeases, services.gallery, services.browsers);
    // Shares its search repository with the search page loader below, but queries it through
    // copies that carry the call's cookies.
    loaders.channels = std::make_shared<RepositoryChannels>(services.channels, services.searches);
    loaders.searchPages = std::make_shared<RepositorySearchPages>(services.searches);
    loaders.freshCookies = services.freshLeases;
    return loaders;
}

} // namespace korvel
