/*
 * Wires the following feature to the application: the providers at the end build the store, the
 * repository, the notifier, the live watches and the poll service, and the classes before them
 * adapt application services to the feature's ports. The repository is asynchronous because it
 * waits for the yt-dlp and JavaScript runtime lookups. Its listings then fetch cookies per call
 * and hold them in a lease file until the tool is done. Long-lived objects reach the repository
 * through CurrentValue, so they find the present one after a rebuild without being rebuilt
 * themselves.
 */
#include "features/following/wiring/following_providers.h"

#include "bridge/engine_lib.h"
#include "core/config/test_brand_switch.h"
#include "core/auth/cookie_lease_file.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/database/database_provider.h"
#include "core/errors/app_exception.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_invalidator.h"
#include "core/services/notifications/notification_service.h"
#include "core/services/notifications/notification_service_provider.h"
#include "core/services/providers/application_service_providers.h"
#include "core/ui/main_window_host.h"
#include "core/utils/async/detach.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/wiring/gallery_dl_providers.h"
#include "features/following/presentation/channel_subscription_notifier.h"
#include "features/following/presentation/subscription_poll_service.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/ytdlp/data/ytdlp/in_app_browser_cookies.h"
#include "features/ytdlp/data/ytdlp/ytdlp_tool_lookup.h"

#include <QCoreApplication>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// The Following destination of the shell.
constexpr int kFollowingDestination = 2;

// Parameters are taken by value because a coroutine may outlive its caller's locals once it
// suspends. The tool paths are fixed when the lookup ends, and the repository made here keeps
// them.
QCoro::Task<YouTubeChannelRepository> resolveChannelRepository(QCoro::Task<std::optional<QString>> ytdlp,
                                                               QCoro::Task<std::optional<QString>> deno,
                                                               std::shared_ptr<TimerSource> timers, QString privateFolder)
{
    auto lookup = lookUpYtDlpTools(std::move(ytdlp), std::move(deno));
    const YtDlpTools tools = co_await std::move(lookup);
    co_return YouTubeChannelRepository({tools.ytdlpPath, std::nullopt, tools.jsRuntimePath, privateFolder},
                                       bridge::EngineLib::shared(), timers);
}

AsyncValue<YouTubeChannelRepository> channelRepositoryFor(ProviderRef& ref)
{
    // This function is not a coroutine: it takes what it needs from ref during the provider's
    // build and hands over tasks and values, so resolveChannelRepository() does not touch ref
    // after a suspension.
    auto ytdlp = awaitBinaryPath(ref);
    auto deno = awaitJsRuntimeForYtdlp(ref);
    return AsyncValue<YouTubeChannelRepository>(
        resolveChannelRepository(std::move(ytdlp), std::move(deno), ref.watchShared(timerSourceProvider),
                                 ref.read(pathServiceProvider).temporaryDirectory()));
}

// The in-app browser's cookies for a listing's address, as a lease file that
// lives as long as the listing; none when there are none or the file fails.
struct FollowingCookies {
    // May give nothing or throw; followingCookieLease() treats both as having no cookies.
    std::function<QCoro::Task<std::optional<QString>>(QString url)> textFor;
    QString folder;
};

// A null result stands for running without cookies, so both callers test the pointer before they
// ask for a path. The coroutine holds its own copy of the cookies, which keeps the textFor
// function and its captures alive while the text is awaited.
QCoro::Task<std::shared_ptr<CookieLeaseFile>> followingCookieLease(FollowingCookies cookies, QString url)
{
    std::optional<QString> text;
    try {
        auto reading = cookies.textFor(url);
        text = co_await std::move(reading);
    } catch (...) {
        // A listing runs without cookies rather than not at all.
    }
    std::shared_ptr<CookieLeaseFile> lease;
    // Empty text is treated like missing text, so no empty lease file is made.
    if (text && !text->isEmpty()) {
        try {
            lease = CookieLeaseFile::create(cookies.folder, *text);
        } catch (...) {
            // Without a file the listing runs without cookies.
        }
    }
    co_return lease;
}

QCoro::Task<Result<ChannelListing>> listFollowedChannel(YouTubeChannelRepository channels, FollowingCookies cookies,
                                                        QString url, int startIndex, int endIndex,
                                                        std::optional<QString> proxyUrl)
{
    auto leasing = followingCookieLease(cookies, url);
    // The lease has to stay in this frame until the listing has been awaited, since the tool is
    // given only its path.
    const std::shared_ptr<CookieLeaseFile> lease = co_await std::move(leasing);
    // The path goes into a copy made for this call, so two listings at once each work with their
    // own lease.
    const YouTubeChannelRepository withCookies =
        channels.copyWith(lease ? std::optional(lease->path()) : std::nullopt);
    // The end index goes first and the start index third, unlike in this function's own
    // parameters. Both are int, so the compiler would not notice a swap.
    auto listing = withCookies.getChannelInfo(endIndex, std::move(proxyUrl), startIndex, std::move(url));
    co_return co_await std::move(listing);
}

QCoro::Task<Result<InstagramProfilePage>> loadFollowedInstagramPage(std::shared_ptr<GalleryDlDataSource> gallery,
                                                                    FollowingCookies cookies, QString url,
                                                                    int startIndex, int endIndex,
                                                                    std::optional<QString> proxyUrl)
{
    auto leasing = followingCookieLease(cookies, url);
    const std::shared_ptr<CookieLeaseFile> lease = co_await std::move(leasing);
    const std::optional<QString> cookieFile = lease ? std::optional(lease->path()) : std::nullopt;
    // Exceptions from the extraction come back as a failed Result. The lambda copies just the
    // variables it names, and the lease is not among them: the local above is what holds the file
    // until the await below ends.
    auto loading = runCatching<InstagramProfilePage>([=]() {
        return gallery->extractInstagramProfilePage(url, cookieFile, std::nullopt, startIndex, endIndex, proxyUrl);
    });
    co_return co_await std::move(loading);
}

// A followed channel's uploads and facts through yt-dlp, with the in-app browser's cookies for its listings.
class YouTubeFollowedChannels final : public ChannelRangeLoader, public ChannelMetadataLoader {
public:
    YouTubeFollowedChannels(YouTubeChannelRepository channels, FollowingCookies cookies)
        : m_channels(std::move(channels))
        , m_cookies(std::move(cookies))
    {
    }
    // The repository and the cookies are copied into the coroutine, so a listing under way does
    // not read this object's members.
    QCoro::Task<Result<ChannelListing>> listRange(QString url, int startIndex, int endIndex,
                                                  std::optional<QString> proxyUrl) override
    {
        return listFollowedChannel(m_channels, m_cookies, std::move(url), startIndex, endIndex,
                                   std::move(proxyUrl));
    }
    // Metadata is asked for directly, without the cookie step that listings go through.
    QCoro::Task<Result<ChannelInfo>> channelMetadata(QString url, std::optional<QString> proxyUrl) override
    {
        return m_channels.getChannelMetadata(std::move(url), std::move(proxyUrl));
    }

private:
    YouTubeChannelRepository m_channels;
    FollowingCookies m_cookies;
};

// An Instagram profile's posts through gallery-dl, with the in-app browser's cookies.
class GalleryDlInstagramPages final : public InstagramPageLoader {
public:
    GalleryDlInstagramPages(std::shared_ptr<GalleryDlDataSource> gallery, FollowingCookies cookies)
        : m_gallery(std::move(gallery))
        , m_cookies(std::move(cookies))
    {
    }
    // The coroutine gets its own shared pointer to the data source, which therefore lives until
    // the page has loaded.
    QCoro::Task<Result<InstagramProfilePage>> instagramPage(QString url, int startIndex, int endIndex,
                                                            std::optional<QString> proxyUrl) override
    {
        return loadFollowedInstagramPage(m_gallery, m_cookies, std::move(url), startIndex, endIndex,
                                         std::move(proxyUrl));
    }

private:
    std::shared_ptr<GalleryDlDataSource> m_gallery;
    FollowingCookies m_cookies;
};

// Adds the loaders that cannot be made before the YouTube repository is resolved, then builds the
// real repository. If that task fails, the await rethrows and the whole repository fails with it.
QCoro::Task<std::shared_ptr<ChannelSubscriptionRepository>>
buildFollowRepository(QCoro::Task<YouTubeChannelRepository> youtube,
                      ChannelSubscriptionRepositoryImpl::Collaborators collaborators,
                      std::shared_ptr<GalleryDlDataSource> gallery, FollowingCookies cookies)
{
    YouTubeChannelRepository resolved = co_await std::move(youtube);
    // One object fills both the range and the metadata slot. It gets a copy of the cookies because
    // the Instagram loader below takes the original.
    const auto channels = std::make_shared<YouTubeFollowedChannels>(std::move(resolved), cookies);
    collaborators.channelRangeLoader = channels;
    collaborators.channelMetadata = channels;
    collaborators.instagramPageLoader =
        std::make_shared<GalleryDlInstagramPages>(std::move(gallery), std::move(cookies));
    co_return std::make_shared<ChannelSubscriptionRepositoryImpl>(std::move(collaborators));
}

// Turns a store's callback-style watch into a FollowingWatch that owns it. `start` gets a deliver
// and a fail callback and returns what the holder keeps. The holder exists before `start` runs, so
// a value delivered during that call already has a target.
template <class T, class Watch>
std::shared_ptr<FollowingWatch<T>> followingWatchOf(Watch start)
{
    auto holder = std::make_shared<FollowingWatch<T>>();
    // The callbacks must hold the watch weakly: the holder keeps the started watch, which may keep
    // the callbacks, and a shared pointer in them would close a cycle that is never freed.
    const std::weak_ptr<FollowingWatch<T>> weak = holder;
    holder->hold(start(
        [weak](const T& value) {
            // Once the last owner has let go of the watch, late values and errors are dropped.
            if (const auto target = weak.lock())
                target->deliver(value);
        },
        [weak](std::exception_ptr error) {
            if (const auto target = weak.lock())
                target->fail(std::move(error));
        }));
    return holder;
}

// Shared by the overall feed, which passes no id, and the feeds of single subscriptions. The limit
// is read once for the query; a later change invalidates the provider, whose next build starts a
// new query with the new limit.
std::shared_ptr<FollowingWatch<QList<SubscriptionDiscoveredItem>>> followingFeedWatch(ProviderRef& ref,
                                                                                      std::optional<qint64> subscriptionId)
{
    StateCell<int>& limit = ref.read(subscriptionFeedLimitProvider);
    const auto store = ref.watchShared(channelSubscriptionLocalDataSourceProvider);
    // Capturing by reference works here because followingWatchOf() calls the lambda before it
    // returns; the deliver and fail callbacks are moved into the store's watch.
    auto feed = followingWatchOf<QList<SubscriptionDiscoveredItem>>([&](auto deliver, auto fail) {
        return store->watchFeed(limit.state(), subscriptionId, std::move(deliver), std::move(fail));
    });
    const ProviderBase* self = &ref.self();
    // The feed is the context object, so the connection ends with it and a replaced feed no longer
    // invalidates the provider. Going from a limit of 50 to 100 thus triggers one invalidation per
    // live feed.
    QObject::connect(&limit, &StateNotifierBase::stateChanged, feed.get(),
                     [invalidate = ProviderInvalidator(ref.container()), self] { invalidate(*self); });
    return feed;
}

// Gives a plain callback the task form that a notification action needs. As a parameter, onClick
// lives in the coroutine's own frame, which the captures of a coroutine lambda would not. An empty
// function is skipped, since calling it would throw.
QCoro::Task<> runClick(std::function<void()> onClick)
{
    if (onClick)
        onClick();
    co_return;
}

// The desktop of the running application: the settings' switch, the
// desktop's toasts and the Following destination with the window in front.
class AppFollowingDesktop final : public FollowingDesktop {
public:
    // The settings, the navigation and the notifications are held weakly, so this object does not
    // prolong their lives and each use has to lock first. The window host is shared and is used
    // directly.
    AppFollowingDesktop(std::weak_ptr<SettingsNotifier> settings,
                        std::weak_ptr<NavigationNotifier> navigation, std::shared_ptr<MainWindowHost> window,
                        std::weak_ptr<NotificationService> notifications)
        : m_settings(std::move(settings))
        , m_navigation(std::move(navigation))
        , m_window(std::move(window))
        , m_notifications(std::move(notifications))
    {
    }

    bool notificationsEnabled() const override
    {
        // Without a settings notifier the answer is false, as if the switch were off.
        const auto notifier = m_settings.lock();
        return notifier && notifier->state().notificationsEnabled;
    }

    // False when the notifications are gone.
    QCoro::Task<bool> showToast(QString identifier, QString title, QString body,
                                std::function<void()> onClick) override
    {
        // The locked pointer stays in the frame across the await, so the service outlives the
        // toast call it is working on.
        const std::shared_ptr<NotificationService> service = m_notifications.lock();
        if (!service)
            co_return false;
        // The action copies onClick and starts a new task on each click, so it does not depend on
        // this call's frame.
        NotificationService::Action click = [onClick] { return runClick(onClick); };
        auto showing =
            service->showIdentified(std::move(identifier), std::move(title), std::move(body), click);
        co_return co_await std::move(showing);
    }

    void showFollowing() override
    {
        // The tab is chosen before the window is brought up. When the navigation is gone, the
        // window is still shown.
        if (const auto notifier = m_navigation.lock())
            notifier->navigateToTab(kFollowingDestination);
        // Nothing here can await the task, so it is detached with the application as its context
        // instead of this object, which is no QObject.
        detach(m_window->show(), QCoreApplication::instance());
    }

private:
    std::weak_ptr<SettingsNotifier> m_settings;
    std::weak_ptr<NavigationNotifier> m_navigation;
    std::shared_ptr<MainWindowHost> m_window;
    std::weak_ptr<NotificationService> m_notifications;
};

// The repository the provider holds now, read anew for every command.
class ProvidedFollowingRepository final : public FollowingRepositorySource {
public:
    using Current = CurrentValue<AsyncValue<std::shared_ptr<ChannelSubscriptionRepository>>>;
    explicit ProvidedFollowingRepository(Current repository)
        : m_repository(std::move(repository))
    {
    }
    QCoro::Task<std::shared_ptr<ChannelSubscriptionRepository>> current() override
    {
        // The repository may still be waiting for its tools, and then the command waits with it; a
        // failed build reaches the command as the task's exception.
        return m_repository()->future();
    }

private:
    Current m_repository;
};

// The entry the shell put in its slot, if it still stands.
class SlotAutoAdmissions final : public FollowingAutoAdmissions {
public:
    explicit SlotAutoAdmissions(std::weak_ptr<StateCell<FollowingAutoAdmissionSlot>> slot)
        : m_slot(std::move(slot))
    {
    }
    FollowingAutoAdmission installed() const override
    {
        // A default value is returned both when the cell is gone and when the slot has no entry,
        // so the caller cannot tell the two apart. The conjunction is evaluated before the
        // conditional, which keeps the entry from being read through a null cell.
        const auto cell = m_slot.lock();
        return cell && cell->state().entry ? *cell->state().entry : FollowingAutoAdmission();
    }

private:
    std::weak_ptr<StateCell<FollowingAutoAdmissionSlot>> m_slot;
};

// The workspace's selected source, as the cell the workspace reads.
class CellSourceSelection final : public FollowingSourceSelection {
public:
    explicit CellSourceSelection(std::weak_ptr<StateCell<std::optional<qint64>>> selected)
        : m_selected(std::move(selected))
    {
    }
    void select(std::optional<qint64> subscriptionId) override
    {
        // An empty id is stored like any other value and clears the selection; with the cell gone
        // the call does nothing.
        if (const auto cell = m_selected.lock())
            cell->set(subscriptionId);
    }

private:
    std::weak_ptr<StateCell<std::optional<qint64>>> m_selected;
};

} // namespace

// The database is watched, so a new one leads to a new store and, through the providers that watch
// this one, to new watches.
const Provider<ChannelSubscriptionLocalDataSource> channelSubscriptionLocalDataSourceProvider(
    u"channelSubscriptionLocalDataSourceProvider"_s,
    [](ProviderRef& ref) { return std::make_shared<ChannelSubscriptionLocalDataSource>(ref.watchShared(databaseProvider)); });

const Provider<AsyncValue<YouTubeChannelRepository>> youtubeChannelRepositoryProvider(
    u"youtubeChannelRepositoryProvider"_s, [](ProviderRef& ref) { return channelRepositoryFor(ref); });

// The same build as above under a provider of its own, so it holds a separate instance. The
// subscription repository waits for this one.
const Provider<AsyncValue<YouTubeChannelRepository>> subscriptionYoutubeChannelRepositoryProvider(
    u"subscriptionYoutubeChannelRepositoryProvider"_s, [](ProviderRef& ref) { return channelRepositoryFor(ref); });

const Provider<AsyncValue<std::shared_ptr<ChannelSubscriptionRepository>>> channelSubscriptionRepositoryProvider(
    u"channelSubscriptionRepositoryProvider"_s, [](ProviderRef& ref) {
        // The range, metadata and Instagram loaders stay unset here; buildFollowRepository() fills
        // them once the tools are known.
        ChannelSubscriptionRepositoryImpl::Collaborators collaborators;
        collaborators.localDataSource = ref.watchShared(channelSubscriptionLocalDataSourceProvider);
        collaborators.proxyUrlResolver = ref.readShared(proxySnapshotResolverProvider);
        collaborators.clock = ref.watchShared(clockProvider);
        collaborators.timers = ref.watchShared(timerSourceProvider);
        const auto gallery = ref.watchShared(galleryDlDataSourceProvider);
        const std::shared_ptr<InAppBrowserCookies> browser = ref.watchShared(inAppBrowserCookiesProvider);
        const std::shared_ptr<DownloadRefererHolder> referers = ref.watchShared(downloadRefererHolderProvider);
        FollowingCookies cookies;
        // The lambda owns both objects through its shared pointers and passes them on as
        // references, so the function has to stay alive until the returned task is done.
        cookies.textFor = [browser, referers](QString url) { return inAppCookieTextFor(std::move(url), *referers, *browser); };
        cookies.folder = cookieFolderUnder(ref.read(pathServiceProvider).applicationSupportDirectory());
        // Only the pending task is taken here; the wait happens in buildFollowRepository(), so
        // this build returns at once with a value that is still loading.
        auto youtube = ref.watch(subscriptionYoutubeChannelRepositoryProvider).future();
        return AsyncValue<std::shared_ptr<ChannelSubscriptionRepository>>(
            buildFollowRepository(std::move(youtube), std::move(collaborators), gallery, std::move(cookies)));
    });

const Provider<FollowingDesktop> followingDesktopProvider(
    u"followingDesktopProvider"_s, [](ProviderRef& ref) -> std::shared_ptr<FollowingDesktop> {
        return std::make_shared<AppFollowingDesktop>(
            ref.readShared(settingsProvider), ref.readShared(navigationProvider),
            ref.readShared(mainWindowHostProvider), ref.readShared(notificationServiceProvider));
    });

const Provider<ChannelSubscriptionNotifier> channelSubscriptionNotifierProvider(
    u"channelSubscriptionNotifierProvider"_s, [](ProviderRef& ref) {
        // The ports are read and not watched, so a new repository does not replace the notifier or
        // whatever state it holds. It reaches the new repository through CurrentValue at its next
        // command.
        ChannelSubscriptionNotifier::Ports ports;
        ports.repository = std::make_shared<ProvidedFollowingRepository>(
            CurrentValue(ref.container(), channelSubscriptionRepositoryProvider));
        ports.store = ref.readShared(channelSubscriptionLocalDataSourceProvider);
        ports.notificationCenter = ref.readShared(notificationCenterServiceProvider);
        ports.autoAdmission =
            std::make_shared<SlotAutoAdmissions>(ref.readShared(followingAutoAdmissionProvider));
        ports.selection =
            std::make_shared<CellSourceSelection>(ref.readShared(selectedSubscriptionIdProvider));
        ports.desktop = ref.readShared(followingDesktopProvider);
        ports.clock = ref.readShared(clockProvider);
        return std::make_shared<ChannelSubscriptionNotifier>(std::move(ports));
    });

const Provider<FollowingWatch<QList<SubscribedChannel>>> subscribedChannelsStreamProvider(
    u"subscribedChannelsStreamProvider"_s, [](ProviderRef& ref) {
        const auto store = ref.watchShared(channelSubscriptionLocalDataSourceProvider);
        return followingWatchOf<QList<SubscribedChannel>>(
            [&](auto deliver, auto fail) { return store->watchSubscriptions(std::move(deliver), std::move(fail)); });
    });

const ProviderFamily<AsyncValue<bool>, QString> isChannelSubscribedProvider(
    u"isChannelSubscribedProvider"_s, [](ProviderRef& ref, const QString& channelId) {
        // Watched, so the answer is worked out again when the repository is rebuilt, for instance
        // with another tool path.
        auto repository = ref.watch(channelSubscriptionRepositoryProvider).future();
        // The lambda captures nothing on purpose: it is a temporary that is gone when the
        // coroutine resumes, whereas its parameters are kept in the coroutine's frame.
        return AsyncValue<bool>([](QCoro::Task<std::shared_ptr<ChannelSubscriptionRepository>> pending,
                                   QString id) -> QCoro::Task<bool> {
            std::shared_ptr<ChannelSubscriptionRepository> repository;
            try {
                repository = co_await std::move(pending);
            } catch (...) {
                // A repository that could not be built and a query that failed both read as not
                // subscribed, so false does not prove that the channel is unfollowed.
                co_return false;
            }
            const Result<bool> followed = co_await repository->isSubscribed(id);
            co_return followed.dataOrNull().value_or(false);
        }(std::move(repository), channelId));
    });

const Provider<FollowingWatch<std::map<qint64, qint64>>> subscriptionUnreadCountsProvider(
    u"subscriptionUnreadCountsProvider"_s, [](ProviderRef& ref) {
        const auto store = ref.watchShared(channelSubscriptionLocalDataSourceProvider);
        return followingWatchOf<std::map<qint64, qint64>>(
            [&](auto deliver, auto fail) { return store->watchUnreadCounts(std::move(deliver), std::move(fail)); });
    });

const Provider<FollowingWatch<qint64>> newVideosCountStreamProvider(u"newVideosCountStreamProvider"_s, [](ProviderRef& ref) {
    const auto store = ref.watchShared(channelSubscriptionLocalDataSourceProvider);
    return followingWatchOf<qint64>([&](auto deliver, auto fail) { return store->watchNewVideosCount(std::move(deliver), std::move(fail)); });
});

// One limit for the overall feed and the feeds of single subscriptions. It starts at 50, and a
// change restarts the live feeds through the connection made in followingFeedWatch().
const Provider<StateCell<int>> subscriptionFeedLimitProvider(u"subscriptionFeedLimitProvider"_s,
                                                             [](ProviderRef&) { return std::make_shared<StateCell<int>>(50); });

const Provider<FollowingWatch<QList<SubscriptionDiscoveredItem>>> subscriptionFeedProvider(
    u"subscriptionFeedProvider"_s, [](ProviderRef& ref) { return followingFeedWatch(ref, std::nullopt); });

// Each subscription id has its own watch, built when that id is first asked for.
const ProviderFamily<FollowingWatch<QList<SubscriptionDiscoveredItem>>, qint64> subscriptionFeedForChannelProvider(
    u"subscriptionFeedForChannelProvider"_s,
    [](ProviderRef& ref, const qint64& subscriptionId) { return followingFeedWatch(ref, subscriptionId); });

// Starts with no source selected; the notifier writes it through CellSourceSelection.
const Provider<StateCell<std::optional<qint64>>> selectedSubscriptionIdProvider(
    u"selectedSubscriptionIdProvider"_s, [](ProviderRef&) { return std::make_shared<StateCell<std::optional<qint64>>>(); });

// Starts without an entry. SlotAutoAdmissions looks into the cell on each call, so the entry may
// be installed after the notifier was built.
const Provider<StateCell<FollowingAutoAdmissionSlot>> followingAutoAdmissionProvider(
    u"followingAutoAdmissionProvider"_s, [](ProviderRef&) { return std::make_shared<StateCell<FollowingAutoAdmissionSlot>>(); });

// Building the service does not start it: start() has to be called on the result. Its dependencies
// are read or reached through CurrentValue, so a rebuilt notifier or repository leaves the running
// timer and the polling flag in place. The store is a separate object over the same database.
const Provider<SubscriptionPollService> subscriptionPollServiceProvider(u"subscriptionPollServiceProvider"_s, [](ProviderRef& ref) {
    return std::make_shared<SubscriptionPollService>(
        std::make_shared<ChannelSubscriptionLocalDataSource>(ref.readShared(databaseProvider)),
        CurrentValue(ref.container(), channelSubscriptionNotifierProvider),
        CurrentValue(ref.container(), channelSubscriptionRepositoryProvider), ref.readShared(timerSourceProvider),
        ref.readShared(clockProvider),
        testPeriodOr("KORVEL_TEST_FOLLOW_POLL_SECONDS", SubscriptionPollService::kTickInterval));
});

} // namespace korvel
