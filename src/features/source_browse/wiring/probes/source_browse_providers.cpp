/*
 * Builds the factory that decides how a pasted source is probed, and publishes it as an
 * asynchronous provider. The provider body gathers services synchronously and starts a coroutine,
 * which waits for three repositories, turns the services into loaders and adapters, and gives
 * those to the factory together with a URL classifier and a proxy source.
 * readSourceProbeCoordinatorFactory is the way in for code that holds only a container.
 */
#include "features/source_browse/wiring/probes/source_browse_providers.h"

#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/extraction/wiring/extraction_failure_reports_provider.h"
#include "features/extraction/wiring/gallery_dl_providers.h"
#include "features/extraction/wiring/tiktok_providers.h"
#include "features/following/wiring/following_providers.h"
#include "features/playlists/data/youtube_playlist_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/source_browse/wiring/probes/source_browse_loader_bindings.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "features/youtube_search/wiring/youtube_search_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

namespace korvel {

namespace {

// Parameters are taken by value, so the tasks and services belong to this frame while it waits. If
// one of the awaited repositories fails, the exception leaves through the returned task and no
// factory is made.
QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>>
buildSourceProbeFactory(QCoro::Task<YouTubePlaylistRepository> playlists,
                        QCoro::Task<YouTubeChannelRepository> channels,
                        QCoro::Task<YouTubeSearchRepository> searches, SourceBrowseServices services,
                        std::shared_ptr<ProxySource> proxyUrl) {
    services.playlists = std::make_shared<const YouTubePlaylistRepository>(co_await std::move(playlists));
    services.channels = std::make_shared<const YouTubeChannelRepository>(co_await std::move(channels));
    services.searches = std::make_shared<const YouTubeSearchRepository>(co_await std::move(searches));
    // Has to come after the three awaits: the loaders copy the repository pointers as they are
    // built and would otherwise keep null ones.
    SourceBrowseAdapters adapters = sourceBrowseAdaptersInRoutingOrder(sourceBrowseLoadersOver(services));
    co_return std::make_shared<SourceProbeCoordinatorFactory>(
        [](const QString& input) { return UrlClassifierService().classifySource(input); },
        std::move(adapters), std::move(proxyUrl));
}

} // namespace

const Provider<AsyncValue<std::shared_ptr<SourceProbeCoordinatorFactory>>>
    sourceProbeCoordinatorFactoryProvider(
        QStringLiteral("sourceProbeCoordinatorFactoryProvider"), [](ProviderRef& ref) {
            // The three futures are requested before any is awaited, so the coroutine's sequential
            // awaits do not delay the later requests. The ref is used only in this body, never
            // across a suspension.
            auto playlists = ref.watch(youtubePlaylistRepositoryProvider).future();
            auto channels = ref.watch(youtubeChannelRepositoryProvider).future();
            auto searches = ref.watch(youtubeSearchRepositoryProvider).future();
            // Leaves the other members null. The lines below set six of them, and the coroutine
            // sets the three repositories.
            SourceBrowseServices services{.keptLeases =
                                              CookieLeaseEntries(ref.container(), cookiesFileForUrlProvider)};
            services.freshLeases = ref.watchShared(freshCookieLeasesProvider);
            services.ytdlp = ref.watchShared(ytdlpDataSourceProvider);
            services.gallery = ref.watchShared(galleryDlDataSourceProvider);
            services.tiktok = ref.watchShared(tiktokCatalogDataSourceProvider);
            services.browsers = ref.readShared(browserCookieSourceProvider);
            services.articles = ref.readShared(articleMetadataSourceProvider);
            return AsyncValue<std::shared_ptr<SourceProbeCoordinatorFactory>>(buildSourceProbeFactory(
                std::move(playlists), std::move(channels), std::move(searches), std::move(services),
                ref.readShared(proxySnapshotResolverProvider)));
        });

QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>>
readSourceProbeCoordinatorFactory(ProviderContainer& container) {
    // Held in a local, so the provider's value stays alive in the frame during the wait. The
    // container is not touched after the first suspension.
    const auto value = container.readShared(sourceProbeCoordinatorFactoryProvider);
    auto waiting = value->future();
    co_return co_await std::move(waiting);
}

} // namespace korvel
