/*
 * Builds the Following destination: a factory that makes a workspace state for a view, a finder
 * that opens the channel search sheet, and the desktop actions they share. The adapters in the
 * anonymous namespace connect Following's interfaces to the stored schedule, the main window's
 * snack bar, the clipboard, the browser and the home screen's sign-in dialog. One desktop and one
 * sign-in object serve both the workspaces and the finder. The factory copies a prepared set of
 * dependencies for each view and adds the subscription notifier at that point, so the notifier is
 * not read while the destination is being built.
 */
#include "app/following_destination_binding.h"

#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_lookups.h"
#include "core/navigation/navigation_constants.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_invalidator.h"
#include "core/services/clipboard/clipboard_service.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/main_window_host.h"
#include "core/utils/async/detach.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/following/data/channel_subscription_local_data_source.h"
#include "features/following/presentation/channel_subscription_notifier.h"
#include "features/following/presentation/following_destination.h"
#include "features/following/presentation/following_workspace_ports.h"
#include "features/following/presentation/following_workspace_state.h"
#include "features/following/wiring/following_providers.h"
#include "features/home/presentation/home_dialogs.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/home/wiring/home_screen_prompter_provider.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "features/youtube_search/presentation/follow_runner.h"
#include "features/youtube_search/wiring/youtube_search_sheet_sources.h"

#include <QLocale>

namespace korvel {

namespace {

// Keeps no copy of the schedule: reads and writes go straight to the local data source, which is
// therefore the one place that holds it.
class StoredSchedule final : public FollowingScheduleStore {
public:
    explicit StoredSchedule(std::shared_ptr<ChannelSubscriptionLocalDataSource> store)
        : m_store(std::move(store))
    {
    }
    QCoro::Task<SubscriptionScanSchedule> scanSchedule() override { return m_store->getScanSchedule(); }
    QCoro::Task<> setScanSchedule(SubscriptionScanSchedule schedule) override
    {
        return m_store->setScanSchedule(schedule);
    }

private:
    std::shared_ptr<ChannelSubscriptionLocalDataSource> m_store;
};

// The main window's toasts, the clipboard and the default browser.
class WindowFollowingDesktop final : public FollowingWorkspaceDesktop {
public:
    WindowFollowingDesktop(std::shared_ptr<MainWindowHost> window, std::shared_ptr<ClipboardService> clipboard,
                           std::shared_ptr<DesktopFiles> files)
        : m_window(std::move(window))
        , m_clipboard(std::move(clipboard))
        , m_files(std::move(files))
    {
    }
    void showSuccess(const QString& message) override { show(AppSnackBar::Success, message); }
    void showError(const QString& message) override { show(AppSnackBar::Error, message); }
    QCoro::Task<bool> copyText(QString text) override { return m_clipboard->setText(std::move(text)); }
    // Returns at once; the opening runs on as a detached task with no context object, and its
    // outcome is not reported to the caller.
    void openInBrowser(QString url) override { detach(open(m_files, std::move(url)), nullptr); }

private:
    void show(AppSnackBar::Kind kind, const QString& message)
    {
        // The window may have no snack bar at this moment; the message is then dropped, not kept
        // for later.
        if (AppSnackBar* bar = m_window->snackBar())
            bar->show(kind, message);
    }
    // Static, with its arguments taken by value, so the coroutine holds its own reference to the
    // files service and can finish after this object is gone.
    static QCoro::Task<> open(std::shared_ptr<DesktopFiles> files, QString url)
    {
        co_await files->open(std::move(url));
    }

    std::shared_ptr<MainWindowHost> m_window;
    std::shared_ptr<ClipboardService> m_clipboard;
    std::shared_ptr<DesktopFiles> m_files;
};

// The home screen's sign-in dialog; afterwards the address's cookie file is made again.
class HomeFollowingSignIn final : public FollowingSignIn {
public:
    HomeFollowingSignIn(CurrentValue<HomeDialogs> dialogs, ProviderInvalidator invalidate)
        : m_dialogs(std::move(dialogs))
        , m_invalidate(std::move(invalidate))
    {
    }
    QCoro::Task<bool> signIn(VideoPlatform platform, QString loginUrl, bool explainFirst) override
    {
        // The dialogs are looked up at each sign-in instead of being held from construction.
        return m_dialogs()->signIn(platform, std::move(loginUrl), explainFirst);
    }
    // Invalidates the entry for this one address, so the url has to be the same key the cookie
    // file was read under.
    void renewCookies(QString url) override { m_invalidate(cookiesFileForUrlProvider(url)); }

private:
    CurrentValue<HomeDialogs> m_dialogs;
    ProviderInvalidator m_invalidate;
};

// A follow's failure as the desktop's error toast, in the app's language.
class DesktopFollowFailures final : public FollowFailureToast {
public:
    explicit DesktopFollowFailures(std::shared_ptr<FollowingWorkspaceDesktop> desktop)
        : m_desktop(std::move(desktop))
    {
    }
    // Takes a translation key, not finished text; the lookup happens when the failure is shown.
    void showFollowFailure(const QString& messageKey) override { m_desktop->showError(AppLocalizations::tr(messageKey)); }

private:
    std::shared_ptr<FollowingWorkspaceDesktop> m_desktop;
};

// Channel discovery: the search sheet in following mode.
class SheetSourceFinder final : public FollowingSourceFinder {
public:
    // The follower and the followed list come as lookups, the sign-in and the desktop as shared
    // objects.
    SheetSourceFinder(YouTubeSearchSheetSources sheet, CurrentValue<ChannelSubscriptionNotifier> follower,
                      CurrentValue<FollowingWatch<QList<SubscribedChannel>>> followed,
                      std::shared_ptr<FollowingSignIn> signIn, std::shared_ptr<FollowingWorkspaceDesktop> desktop)
        : m_sheet(std::move(sheet))
        , m_follower(std::move(follower))
        , m_followed(std::move(followed))
        , m_signIn(std::move(signIn))
        , m_desktop(std::move(desktop))
    {
    }
    QCoro::Task<> findSource(QString text, QPointer<QObject> view) override
    {
        // Put together anew for each search, so the sheet gets the notifier and the followed list
        // as they are when it opens.
        SearchSheetFollowing following;
        following.follow.follower = m_follower();
        following.follow.signIn = m_signIn;
        following.follow.failures = std::make_shared<DesktopFollowFailures>(m_desktop);
        following.followed = m_followed();
        return showYouTubeSearchSheet(m_sheet, std::move(view), std::move(text), {}, {}, std::move(following));
    }

private:
    YouTubeSearchSheetSources m_sheet;
    CurrentValue<ChannelSubscriptionNotifier> m_follower;
    CurrentValue<FollowingWatch<QList<SubscribedChannel>>> m_followed;
    std::shared_ptr<FollowingSignIn> m_signIn;
    std::shared_ptr<FollowingWorkspaceDesktop> m_desktop;
};

} // namespace

// Returns null when the brand has neither Following nor Explore. A null shell is accepted: the
// destination is still made, but downloads are then not admitted.
FollowingDestination* createFollowingDestination(ProviderContainer& container, AppScaffoldState* shell,
                                                 QObject* parent)
{
    // A brand with Explore hosts the same workspace in its Following tab.
    const BrandConfig& brand = BrandConfig::current();
    if (!NavigationConstants::followingEnabled(brand) && !NavigationConstants::exploreEnabled(brand))
        return nullptr;
    // The same object goes to the workspaces, the finder and the destination itself, so their
    // messages reach the same window.
    auto desktop = std::make_shared<WindowFollowingDesktop>(
        container.readShared(mainWindowHostProvider), container.readShared(clipboardServiceProvider),
        LinuxDesktopFiles::forSession(container.readShared(timerSourceProvider)));
    auto signIn = std::make_shared<HomeFollowingSignIn>(CurrentValue(container, homeDialogsProvider),
                                                        ProviderInvalidator(container));
    const auto clock = container.readShared(clockProvider);
    // Takes the default locale as it is now. Both time-formatting functions below share this
    // object, which stays alive as long as either of them does.
    const auto formatters = std::make_shared<Formatters>(QLocale(), l10n::namedTranslationLookup(), clock,
                                                         l10n::countedTranslationLookup());
    // Tracks the shell without owning it, so the download function below can outlive it.
    QPointer<AppScaffoldState> intake(shell);
    // What each workspace is made from; every value is read when a workspace needs it.
    FollowingWorkspaceState::Deps shared{
        .notifier = nullptr,
        .sources = CurrentValue(container, subscribedChannelsStreamProvider),
        .unreadCounts = CurrentValue(container, subscriptionUnreadCountsProvider),
        .totalUnread = CurrentValue(container, newVideosCountStreamProvider),
        .allFeed = CurrentValue(container, subscriptionFeedProvider),
        .sourceFeed = CurrentFamilyValue(container, subscriptionFeedForChannelProvider),
        .selection = container.readShared(selectedSubscriptionIdProvider),
        .feedLimit = container.readShared(subscriptionFeedLimitProvider),
        .schedule = std::make_shared<StoredSchedule>(container.readShared(channelSubscriptionLocalDataSourceProvider)),
        .desktop = desktop,
        .signIn = signIn,
        .admitFollowingDownload = [intake](QString url) -> QCoro::Task<std::optional<qint64>> {
            // Without a shell the answer is nullopt, the same type of result a caller gets from a
            // real request, so no separate error path is needed.
            if (!intake)
                co_return std::nullopt;
            co_return co_await intake->admitFollowingDownload(std::move(url));
        },
        .tr = l10n::namedTranslationLookup(),
        .counted = l10n::countedTranslationLookup(),
        .relativeTime = [formatters](const QDateTime& time) { return formatters->formatRelativeTime(time); },
        .dateText = [formatters](const QDateTime& time) { return formatters->formatDate(time); },
        .clock = clock,
        .watchInputs = [presets = CurrentValue(container, activePresetProvider),
                        folder = CurrentValue(container, downloadPathProvider),
                        settings = CurrentValue(container, settingsProvider)] {
            // A snapshot: presets, folder and settings are read together at each call, and later
            // changes show up only in the next one.
            return WatchSettingsInputs{presets()->state(), *folder(), settings()->state().autoStartDownloads};
        },
        .libraryDestinations = BrandConfig::current().offersLibraryDestinations(),
    };
    // The selection, the feed limit and the schedule store were read once above, so workspaces
    // made here share them. The notifier was left null there and is looked up for each workspace.
    auto makeWorkspace = [shared, notifier = CurrentValue(container, channelSubscriptionNotifierProvider)](
                             QObject* view) {
        // A copy is needed because the captured set serves as the template for later views; the
        // move below empties just this copy.
        FollowingWorkspaceState::Deps deps = shared;
        deps.notifier = notifier();
        return new FollowingWorkspaceState(std::move(deps), view);
    };
    auto finder = std::make_shared<SheetSourceFinder>(youtubeSearchSheetSources(container),
                                                      CurrentValue(container, channelSubscriptionNotifierProvider),
                                                      CurrentValue(container, subscribedChannelsStreamProvider),
                                                      signIn, desktop);
    // The factory and the finder are moved in, while desktop is copied because the other objects
    // hold it too. The caller gets a plain pointer, with parent passed on to the new object.
    return new FollowingDestination(std::move(makeWorkspace), std::move(finder), desktop, parent);
}

} // namespace korvel
