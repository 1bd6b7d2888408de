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
#include "features/following/presentation/following_destination.h"
#include "features/following/wiring/following_providers.h"
#include "features/home/presentation/home_screen_state.h"
#include "features/url_intake/presentation/clipboard_text_reader.h"
#include "features/url_intake/wiring/url_intake_providers.h"
#include "features/youtube_search/presentation/explore_destination.h"
#include "features/youtube_search/presentation/result_description.h"
#include "features/youtube_search/wiring/explore_providers.h"
#include "features/youtube_search/wiring/youtube_search_providers.h"

#include <QPointer>

namespace korvel {

namespace {

// A download starts in the home screen's URL field; before the home screen
// has its state nothing happens.
class HomeExploreDownloads final : public ExploreDownloadHost {
public:
    explicit HomeExploreDownloads(QPointer<HomeScreenState> home)
        : m_home(std::move(home)) {}
    void download(const QString& url) override {
        if (m_home)
            m_home->setUrlAndStart(url);
    }

private:
    QPointer<HomeScreenState> m_home;
};

// Channel discovery through the Following host's search sheet.
class FollowingSourceSearch final : public ExploreScreenServices {
public:
    explicit FollowingSourceSearch(QPointer<FollowingDestination> following)
        : m_following(std::move(following)) {}
    void findSource(QString query, QPointer<QObject> view) override {
        if (m_following && view)
            m_following->findSource(query, view);
    }

private:
    QPointer<FollowingDestination> m_following;
};

} // namespace

ExploreDestination* createExploreDestination(ProviderContainer& container, HomeScreenState* home,
                                             FollowingDestination* following, QObject* parent) {
    const BrandConfig& brand = BrandConfig::current();
    if (!NavigationConstants::exploreEnabled(brand) || !following)
        return nullptr;
    auto services = std::make_shared<FollowingSourceSearch>(QPointer<FollowingDestination>(following));
    auto usage = std::make_shared<AnalyticsUsageEvents>(container.readShared(analyticsServiceProvider));
    const ExploreScreenState::Brand flags{NavigationConstants::exploreEnabled(brand),
                                          NavigationConstants::followingStandalone(brand)};
    ExploreDestination::Deps deps;
    deps.screenDeps = [&container, services, usage, flags] {
        return ExploreScreenState::Deps{
            container.readShared(youtubeExploreProvider),
            container.readShared(youtubeAutocompleteProvider),
            container.readShared(recentSearchesProvider),
            usage,
            container.readShared(clipboardTextReaderProvider),
            container.readShared(selectedSubscriptionIdProvider),
            container.readShared(subscriptionFeedLimitProvider),
            services,
            container.readShared(timerSourceProvider),
            flags,
        };
    };
    deps.explore = container.readShared(youtubeExploreProvider);
    deps.search = container.readShared(youtubeSearchProvider);
    deps.trending = [value = CurrentValue(container, youtubeTrendingProvider)] { return value(); };
    deps.downloads = std::make_shared<HomeExploreDownloads>(QPointer<HomeScreenState>(home));
    deps.timers = container.readShared(timerSourceProvider);
    deps.describe = describeResultWith(container.readShared(clockProvider));
    deps.tr = [](const QString& key) { return AppLocalizations::tr(key); };
    deps.following = following;
    return new ExploreDestination(std::move(deps), parent);
}

} // namespace korvel
