/*
 * Builds the objects behind the Explore screen: its notifier, the chosen category and the three
 * kinds of video feed. Two adapters stand between the presentation interfaces and the app's
 * services, one for video details and one for feeds. A feed provider calls feedSources(), hands
 * the adapter to a loader coroutine and wraps the running task in an AsyncValue. The feed adapter
 * waits for the search repository inside its calls, so a provider can be built before the tools
 * have been found.
 */
#include "features/youtube_search/wiring/explore_providers.h"

#include "core/network/proxy_url.h"
#include "core/network/shared_http_client.h"
#include "core/platform/clock.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/download_submission/data/web_view_cookie_leases.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/youtube_search/data/youtube_charts_service.h"
#include "features/youtube_search/domain/explore_topics.h"
#include "features/youtube_search/presentation/explore_feeds.h"
#include "features/youtube_search/presentation/youtube_explore_notifier.h"
#include "features/youtube_search/wiring/youtube_search_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;
using Results = QList<YouTubeSearchResult>;

// Details through the app's yt-dlp engine with the browser the user chose.
class EngineExploreDetails final : public ExploreDetailSource {
public:
    EngineExploreDetails(std::shared_ptr<YtDlpDataSource> ytdlp, std::shared_ptr<CookieLeases> cookies,
                         std::shared_ptr<ProxySource> proxy)
        : m_ytdlp(std::move(ytdlp))
        , m_cookies(std::move(cookies))
        , m_proxy(std::move(proxy)) {}

    std::optional<QString> cookiesFromBrowser() override { return m_cookies->fromBrowser(); }
    QStringList cookiesFromBrowserFallbackChain() override { return m_cookies->fromBrowserFallbackChain(); }
    // The proxy is asked for at the time of the call, so a changed setting reaches the next
    // request. With no proxy source the answer is nullopt.
    std::optional<QString> proxyUrl() override { return m_proxy ? m_proxy->current() : std::nullopt; }
    QCoro::Task<YtDlpVideoInfo> extractInfo(QString url, YtDlpExtractOptions options) override {
        return m_ytdlp->extractInfo(std::move(url), std::move(options));
    }

private:
    std::shared_ptr<YtDlpDataSource> m_ytdlp;
    std::shared_ptr<CookieLeases> m_cookies;
    std::shared_ptr<ProxySource> m_proxy;
};

// The discovery page's lists from the search repository and the charts site.
class RepositoryExploreFeeds final : public ExploreFeedSources {
public:
    // The charts service is created here and belongs to this adapter, while the repository is
    // shared with the container. The two origins come from the endpoints passed in, and are copied
    // into the service at this point.
    RepositoryExploreFeeds(std::shared_ptr<AsyncValue<YouTubeSearchRepository>> repository,
                           std::shared_ptr<TimerSource> timers, std::shared_ptr<ProxySource> proxy,
                           const SearchEndpoints& endpoints)
        : m_repository(std::move(repository))
        , m_charts(std::make_shared<YouTubeChartsService>(
              SharedHttpClient::instance(), std::move(timers),
              YouTubeChartsService::Origins{endpoints.charts, endpoints.trace}))
        , m_proxy(std::move(proxy)) {}

    // Completes once the repository's future does, and throws what that future throws.
    QCoro::Task<> toolsReady() override { return ready(m_repository); }
    std::optional<QString> proxyUrl() override { return m_proxy ? m_proxy->current() : std::nullopt; }
    QCoro::Task<Result<Results>> search(QString query, int count, std::optional<QString> proxyUrl) override {
        // The work goes to static coroutines that receive a copy of the shared pointer. Their
        // frames own what they use, so a request in flight does not depend on this adapter staying
        // alive; a member coroutine would hold a bare this across its suspensions.
        return searchOn(m_repository, std::move(query), count, std::move(proxyUrl));
    }
    QCoro::Task<Result<Results>> trending(std::optional<QString> proxyUrl) override {
        return trendingOn(m_repository, std::move(proxyUrl));
    }
    QCoro::Task<std::optional<QString>> detectRegion() override { return regionOf(m_charts); }
    QCoro::Task<Results> chartVideos(QString region) override { return chartOf(m_charts, std::move(region)); }

private:
    using Repository = std::shared_ptr<AsyncValue<YouTubeSearchRepository>>;
    using Charts = std::shared_ptr<const YouTubeChartsService>;
    static QCoro::Task<> ready(Repository repository) { co_await repository->future(); }
    static QCoro::Task<Result<Results>> searchOn(Repository repository, QString query, int count,
                                                 std::optional<QString> proxyUrl) {
        // The repository value is a local in the frame, so it lasts until the search has finished,
        // even if the container replaces the AsyncValue meanwhile.
        const YouTubeSearchRepository searches = co_await repository->future();
        co_return co_await searches.search(query, count, proxyUrl);
    }
    static QCoro::Task<Result<Results>> trendingOn(Repository repository, std::optional<QString> proxyUrl) {
        const YouTubeSearchRepository searches = co_await repository->future();
        co_return co_await searches.trending(proxyUrl);
    }
    // Takes the charts service alone: the region guess and the chart do not wait for the yt-dlp
    // tools, unlike search and trending.
    static QCoro::Task<std::optional<QString>> regionOf(Charts charts) {
        co_return co_await charts->detectRegion();
    }
    static QCoro::Task<Results> chartOf(Charts charts, QString region) {
        co_return co_await charts->trendingVideos(region);
    }

    Repository m_repository;
    Charts m_charts;
    std::shared_ptr<ProxySource> m_proxy;
};

// The flag decides whether the calling provider depends on the repository. When watched, a rebuilt
// repository rebuilds the feed as well; when read, the feed keeps the AsyncValue it was given.
// Timers, proxy and endpoints are read in both cases, so they do not cause a rebuild.
std::shared_ptr<ExploreFeedSources> feedSources(ProviderRef& ref, bool watchRepository) {
    auto repository = watchRepository ? ref.watchShared(youtubeSearchRepositoryProvider)
                                      : ref.readShared(youtubeSearchRepositoryProvider);
    return std::make_shared<RepositoryExploreFeeds>(std::move(repository),
                                                    ref.readShared(timerSourceProvider),
                                                    ref.readShared(proxySnapshotResolverProvider),
                                                    ref.read(searchEndpointsProvider));
}

} // namespace

const Provider<YouTubeExploreNotifier>
    youtubeExploreProvider(u"youtubeExploreProvider"_s, [](ProviderRef& ref) {
        // Cookie leases are wrapped for this notifier, then moved into the details adapter, which
        // becomes their owner.
        auto cookies = std::make_shared<WebViewCookieLeases>(ref.readShared(freshCookieLeasesProvider),
                                                             ref.readShared(browserCookieSourceProvider));
        return std::make_shared<YouTubeExploreNotifier>(
            ref.readShared(youtubeSearchProvider),
            std::make_shared<EngineExploreDetails>(ref.readShared(ytdlpDataSourceProvider),
                                                   std::move(cookies),
                                                   ref.readShared(proxySnapshotResolverProvider)));
    });

const Provider<StateCell<std::optional<QString>>>
    exploreCategoryProvider(u"exploreCategoryProvider"_s, [](ProviderRef&) {
        // The cell is default constructed, so it starts as nullopt, meaning no category.
        return std::make_shared<StateCell<std::optional<QString>>>();
    });

const Provider<AsyncValue<Results>>
    youtubeTrendingProvider(u"youtubeTrendingProvider"_s, [](ProviderRef& ref) {
        // Reads the repository without watching it, so a repository rebuild does not restart a
        // chart that is already loaded or loading.
        return std::make_shared<AsyncValue<Results>>(
            loadTrendingVideos(feedSources(ref, false), systemLocaleRegion()));
    });

const Provider<AsyncValue<Results>>
    exploreMixedFeedProvider(u"exploreMixedFeedProvider"_s, [](ProviderRef& ref) {
        // The local calendar date is taken once, when the provider is built. A feed built at 23:50
        // keeps that day's date after midnight until the provider is built again.
        return std::make_shared<AsyncValue<Results>>(
            loadMixedFeed(feedSources(ref, true), toLocalDateTime(ref.read(clockProvider).now()).date()));
    });

const ProviderFamily<AsyncValue<Results>, QString>
    categoryVideosProvider(u"categoryVideosProvider"_s, [](ProviderRef& ref, const QString& category) {
        // A family keeps one value per key, so two categories load separately and going back to
        // one finds its own feed.
        return std::make_shared<AsyncValue<Results>>(loadCategoryVideos(feedSources(ref, true), category));
    });

} // namespace korvel
