/*
 * Wires YouTube search together: the repository, the endpoints, suggestions, recent searches and
 * the notifiers. The repository arrives late, as an AsyncValue whose coroutine waits for the
 * yt-dlp and JavaScript runtime lookups. Notifiers do not hold that value; they go through
 * youtubeSearchSources(), which asks the container at each call, so a repository rebuild leaves
 * their state alone. The screen gets one shared notifier, while the sheets get a factory.
 */
#include "features/youtube_search/wiring/youtube_search_providers.h"

#include "bridge/engine_lib.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/errors/app_exception.h"
#include "core/network/shared_http_client.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "core/utils/format/recent_searches_service.h"
#include "features/following/wiring/following_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/youtube_search/data/preference_string_list_store.h"
#include "features/youtube_search/data/youtube_suggest_service.h"
#include "features/youtube_search/presentation/autocomplete_notifier.h"
#include "features/youtube_search/wiring/provider_youtube_search_sources.h"
#include "features/youtube_search/presentation/recent_searches_notifier.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"
#include "features/youtube_search/presentation/youtube_search_notifier_factory.h"
#include "features/ytdlp/data/ytdlp/ytdlp_tool_lookup.h"

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Everything arrives by value, so the frame owns it while the lookups are pending. An exception
// from the lookup leaves through the task and so fails the repository's future.
QCoro::Task<YouTubeSearchRepository> resolveSearchRepository(QCoro::Task<std::optional<QString>> ytdlp,
                                                             QCoro::Task<std::optional<QString>> deno,
                                                             std::shared_ptr<TimerSource> timers,
                                                             QString privateFolder) {
    auto lookup = lookUpYtDlpTools(std::move(ytdlp), std::move(deno));
    const YtDlpTools tools = co_await std::move(lookup);
    co_return YouTubeSearchRepository({tools.ytdlpPath, std::nullopt, tools.jsRuntimePath, privateFolder},
                                      bridge::EngineLib::shared(), timers);
}

// Wraps a service that is already there in a task, the form the notifier's loader must return. The
// parameter is by value so that the frame shares ownership.
QCoro::Task<std::shared_ptr<RecentSearchesService>>
readyService(std::shared_ptr<RecentSearchesService> service) {
    co_return service;
}

// A fresh search over the sources the Explore screen's search asks too.
class SourcesYouTubeSearchFactory final : public YouTubeSearchNotifierFactory {
public:
    SourcesYouTubeSearchFactory(std::shared_ptr<YouTubeSearchSources> sources, std::shared_ptr<const Clock> clock)
        : m_sources(std::move(sources)), m_clock(std::move(clock)) {}

    // Notifiers made here share sources and clock but have their own query and results, so one
    // sheet's search does not show in another.
    std::shared_ptr<YouTubeSearchNotifier> create() override {
        return std::make_shared<YouTubeSearchNotifier>(m_sources, m_clock);
    }

private:
    std::shared_ptr<YouTubeSearchSources> m_sources;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace

const Provider<AsyncValue<YouTubeSearchRepository>>
    youtubeSearchRepositoryProvider(u"youtubeSearchRepositoryProvider"_s, [](ProviderRef& ref) {
        // Both lookups are started with ref while the provider is being built. The coroutine then
        // receives tasks and plain values, and never has to use ref after this builder has
        // returned.
        auto ytdlp = awaitBinaryPath(ref);
        auto deno = awaitJsRuntimeForYtdlp(ref);
        return AsyncValue<YouTubeSearchRepository>(
            resolveSearchRepository(std::move(ytdlp), std::move(deno), ref.watchShared(timerSourceProvider),
                                    ref.read(pathServiceProvider).temporaryDirectory()));
    });

const Provider<SearchEndpoints> searchEndpointsProvider(u"searchEndpointsProvider"_s, [](ProviderRef& ref) {
    // Stays nullopt when the preference is absent or cannot be read as a string, and
    // fromPreference() then works without a stored value. Catching here keeps a bad preference
    // from failing the providers that read the endpoints.
    std::optional<QString> stored;
    try {
        stored = ref.read(sharedPreferencesProvider).getString(kSearchEndpointsKey);
    } catch (const std::exception&) {
        // A preference of another type names no hosts.
    }
    return SearchEndpoints::fromPreference(stored);
});

const Provider<SearchSuggestions>
    youtubeSuggestServiceProvider(u"youtubeSuggestServiceProvider"_s, [](ProviderRef& ref) -> std::shared_ptr<SearchSuggestions> {
        // The suggest host is read once and handed over, so the service keeps it for its lifetime.
        return std::make_shared<YouTubeSuggestService>(SharedHttpClient::instance(),
                                                       ref.watchShared(timerSourceProvider),
                                                       ref.read(searchEndpointsProvider).suggest);
    });

const Provider<AutocompleteNotifier>
    youtubeAutocompleteProvider(u"youtubeAutocompleteProvider"_s, [](ProviderRef& ref) {
        return std::make_shared<AutocompleteNotifier>(
            [service = ref.watchShared(youtubeSuggestServiceProvider)](QString text) {
                return service->getSuggestions(std::move(text));
            },
            ref.watchShared(timerSourceProvider));
    });

const Provider<RecentSearchesService>
    recentSearchesServiceProvider(u"recentSearchesServiceProvider"_s, [](ProviderRef& ref) {
        return std::make_shared<RecentSearchesService>(
            std::make_shared<PreferenceStringListStore>(ref.watchShared(sharedPreferencesProvider)));
    });

const Provider<RecentSearchesNotifier>
    recentSearchesProvider(u"recentSearchesProvider"_s, [](ProviderRef& ref) {
        auto notifier = std::make_shared<RecentSearchesNotifier>(
            [service = ref.watchShared(recentSearchesServiceProvider)] { return readyService(service); });
        // Loading starts with the first read of the provider and is not awaited, so a reader can
        // receive the notifier before the stored list is in it.
        detach(notifier->load(), notifier.get());
        return notifier;
    });

// Both repositories are passed as CurrentValue, a lookup repeated per call. The proxy source is
// fetched once, but it is asked for its current proxy later.
std::shared_ptr<YouTubeSearchSources> youtubeSearchSources(ProviderContainer& container) {
    return std::make_shared<ProviderYouTubeSearchSources>(CurrentValue(container, youtubeSearchRepositoryProvider),
                                                          CurrentValue(container, youtubeChannelRepositoryProvider),
                                                          container.readShared(proxySnapshotResolverProvider));
}

// Goes through the container and not through ref.watchShared(), so the providers below gain no
// dependency on the repositories. Watching them would rebuild the notifier, losing its results,
// when a tool turns up.
static std::shared_ptr<YouTubeSearchSources> searchSources(ProviderRef& ref) {
    return youtubeSearchSources(ref.container());
}

const Provider<YouTubeSearchNotifier> youtubeSearchProvider(u"youtubeSearchProvider"_s, [](ProviderRef& ref) {
    return std::make_shared<YouTubeSearchNotifier>(searchSources(ref), ref.readShared(clockProvider));
});

const Provider<YouTubeSearchNotifierFactory>
    youtubeSearchDialogProvider(u"youtubeSearchDialogProvider"_s, [](ProviderRef& ref) -> std::shared_ptr<YouTubeSearchNotifierFactory> {
        // The factory itself is shared; a new search begins with its create().
        return std::make_shared<SourcesYouTubeSearchFactory>(searchSources(ref), ref.readShared(clockProvider));
    });

} // namespace korvel
