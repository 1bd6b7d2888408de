/*
 * Builds the Explore destination by filling its dependencies from the provider container, the home
 * screen and the Following host. Small adapters do the joining: a download goes to the home
 * screen, a channel search to the Following host, and reads and reloads of the discovery lists to
 * the container's providers. Some dependencies are read once while building; others are wrapped in
 * CurrentValue and read when screenDeps runs. The Following host has to be made first, because a
 * null one yields no destination.
 */
#include "app/explore_destination_binding.h"

#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/navigation/navigation_constants.h"
#include "core/platform/clock.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_usage_events.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/web_view/web_view_providers.h"
#include "core/l10n/translation_lookups.h"
#include "core/ui/main_window_host.h"
#include "features/browser/wiring/browser_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/following/presentation/following_destination.h"
#include "features/following/wiring/following_providers.h"
#include "features/home/presentation/home_screen_state.h"
#include "features/url_intake/presentation/clipboard_text_reader.h"
#include "features/url_intake/wiring/url_intake_providers.h"
#include "features/youtube_search/presentation/explore_destination.h"
#include "features/youtube_search/presentation/result_description.h"
#include "features/youtube_search/wiring/container_explore_following.h"
#include "features/youtube_search/wiring/explore_providers.h"
#include "features/youtube_search/wiring/youtube_search_providers.h"

#include <QPointer>

namespace korvel {

namespace {

using Results = QList<YouTubeSearchResult>;

// A download starts in the home screen's URL field; before the home screen
// has its state nothing happens.
class HomeExploreDownloads final : public ExploreDownloadHost {
public:
    explicit HomeExploreDownloads(QPointer<HomeScreenState> home)
        : m_home(std::move(home)) {}
    void download(const QString& url) override {
        // The QPointer turns null when the home screen is deleted, so a late request is dropped
        // instead of calling into a dead object.
        if (m_home)
            m_home->setUrlAndStart(url);
    }

private:
    QPointer<HomeScreenState> m_home;
};

// Channel discovery through the Following host's search sheet, and the desktop clipboard.
class AppExploreServices final : public ExploreScreenServices {
public:
    AppExploreServices(QPointer<FollowingDestination> following,
                       std::shared_ptr<ClipboardTextReader> clipboard)
        : m_following(std::move(following))
        , m_clipboard(std::move(clipboard)) {}
    void findSource(QString query, QPointer<QObject> view) override {
        // The host and the view can each be deleted on their own. If either is gone the search
        // does not start, and the caller is not told.
        if (m_following && view)
            m_following->findSource(query, view);
    }
    QCoro::Task<std::optional<QString>> clipboardText() override { return m_clipboard->readText(); }

private:
    QPointer<FollowingDestination> m_following;
    std::shared_ptr<ClipboardTextReader> m_clipboard;
};

// The container's discovery lists; a reload drops the value it names.
class ProviderDiscoverySources final : public ExploreDiscoverySources {
public:
    // The three lists stay lookups into the container, while the chosen category's cell is read
    // once here and handed out unchanged by chosenCategory.
    explicit ProviderDiscoverySources(ProviderContainer& container)
        : m_trending(container, youtubeTrendingProvider)
        , m_mixed(container, exploreMixedFeedProvider)
        , m_categories(container, categoryVideosProvider)
        , m_chosen(container.readShared(exploreCategoryProvider)) {}

    std::shared_ptr<AsyncValue<Results>> trending() override { return m_trending(); }
    std::shared_ptr<AsyncValue<Results>> mixedFeed() override { return m_mixed(); }
    std::shared_ptr<AsyncValue<Results>> category(const QString& label) override {
        // The first call picks the entry for this label, the second reads that entry's value.
        return m_categories(label)();
    }
    void reload(const std::optional<QString>& category) override {
        // A reload for "Music" drops the list under that label and leaves the mixed and trending
        // lists alone; a reload without a category drops those two and no category list. The
        // chosen category stays as it is in both cases.
        if (category) {
            m_categories(*category).invalidate();
            return;
        }
        m_mixed.invalidate();
        m_trending.invalidate();
    }
    std::shared_ptr<StateCell<std::optional<QString>>> chosenCategory() override { return m_chosen; }

private:
    CurrentValue<AsyncValue<Results>> m_trending;
    CurrentValue<AsyncValue<Results>> m_mixed;
    CurrentFamilyValue<AsyncValue<Results>, QString> m_categories;
    std::shared_ptr<StateCell<std::optional<QString>>> m_chosen;
};

} // namespace

// Returns null when the brand has neither Explore nor Following, or when following is null. With
// Following alone the brand test is true && false, so the function goes on as long as a host was
// given.
ExploreDestination* createExploreDestination(ProviderContainer& container, HomeScreenState* home,
                                             FollowingDestination* following, QObject* parent) {
    const BrandConfig& brand = BrandConfig::current();
    // A brand offering Following alone shows it on this screen too, in its one-tab form.
    if ((!NavigationConstants::exploreEnabled(brand) && !NavigationConstants::followingEnabled(brand)) || !following)
        return nullptr;
    auto services = std::make_shared<AppExploreServices>(QPointer<FollowingDestination>(following),
                                                         container.readShared(clipboardTextReaderProvider));
    auto usage = std::make_shared<AnalyticsUsageEvents>(container.readShared(analyticsServiceProvider));
    const ExploreScreenState::Brand flags{NavigationConstants::exploreEnabled(brand),
                                          NavigationConstants::followingStandalone(brand)};
    ExploreDestination::Deps deps;
    // Each run reads the CurrentValue captures again, whereas services, usage and flags were made
    // once above and are the same for every set of dependencies this function returns.
    deps.screenDeps = [explore = CurrentValue(container, youtubeExploreProvider),
                       autocomplete = CurrentValue(container, youtubeAutocompleteProvider),
                       recent = CurrentValue(container, recentSearchesProvider),
                       selection = CurrentValue(container, selectedSubscriptionIdProvider),
                       feedLimit = CurrentValue(container, subscriptionFeedLimitProvider),
                       timers = CurrentValue(container, timerSourceProvider), services, usage, flags] {
        // The values are matched by position, so their order has to follow what
        // ExploreScreenState::Deps expects.
        return ExploreScreenState::Deps{explore(),   autocomplete(), recent(), usage, selection(),
                                        feedLimit(), services,       timers(), flags};
    };
    deps.explore = container.readShared(youtubeExploreProvider);
    deps.search = container.readShared(youtubeSearchProvider);
    deps.discovery = std::make_shared<ProviderDiscoverySources>(container);
    // The pointer is taken once: if home is null here, downloads from this destination do nothing
    // even after a home screen is made.
    deps.downloads = std::make_shared<HomeExploreDownloads>(QPointer<HomeScreenState>(home));
    deps.extraction = container.readShared(extractionProvider);
    deps.timers = container.readShared(timerSourceProvider);
    deps.describe = describeResultWith(container.readShared(clockProvider));
    deps.tr = [](const QString& key) { return AppLocalizations::tr(key); };
    deps.following = following;
    deps.webViews = container.readShared(webViewEnvironmentServiceProvider);
    deps.browser = container.readShared(externalBrowserProvider);
    deps.followingSource = std::make_shared<ContainerExploreFollowing>(
        CurrentValue(container, channelSubscriptionNotifierProvider),
        CurrentValue(container, subscribedChannelsStreamProvider));
    deps.toasts = container.readShared(mainWindowHostProvider);
    deps.namedTr = l10n::namedTranslationLookup();
    deps.channelPages = youtubeSearchSources(container);
    return new ExploreDestination(std::move(deps), parent);
}

} // namespace korvel
