/*
 * Runs the main window's shell: navigation, drops, questions, the download scheduler, the tray
 * status and quitting. start() wires it once, beginning with the source recovery that the
 * scheduler's ticks later wait for. The tray, the window close and the quit take their work counts
 * from one method, activeWorkActivity. Work that needs a mounted home screen or a drawn frame goes
 * through scheduleAfterFrame and the waits built on it. Many async methods hold a Lifetime and
 * test it after an await, because the shell can be destroyed while they are suspended.
 */
#include "features/shell/presentation/app_scaffold_state.h"
#include "features/shell/presentation/app_scaffold_stores.h"
#include "features/capture/presentation/popup/floating_capture_settings_model.h"
#include "core/errors/result.h"
#include "core/utils/async/lifetime.h"
#include "features/shell/presentation/home_commands.h"
#include "features/shell/presentation/shell_style.h"

#include "core/config/brand_config.h"
#include "core/navigation/download_detail_requests.h"
#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/async/detach.h"
#include "core/utils/process/latch.h"
#include "features/download_runtime/domain/runtime/download_scheduler_service.h"
#include "core/network/connectivity_service.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/shell/domain/dropped_url_collector.h"
#include "core/services/session/session_marker.h"
#include "core/utils/url/validators.h"
#include "features/download_runtime/domain/runtime/download_list_filters.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/presentation/settings_screen_services.h"
#include "features/shell/presentation/settings_advanced_sources.h"
#include "core/ui/app_file_picker.h"
#include "core/ui/app_file_picker_provider.h"
#include "features/browser/presentation/browser_switch.h"
#include "features/browser/presentation/search_engine.h"
#include "features/download_runtime/domain/runtime/download_path_suggestion_service.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/settings/presentation/playlist_organization_suggestions.h"
#include "features/settings/presentation/settings_quality_fallback.h"
#include "features/settings/presentation/telemetry_switches_notifier.h"
#include "features/auto_launch/presentation/auto_launch_controller.h"
#include "features/auto_launch/presentation/auto_launch_providers.h"
#include "core/services/notifications/notification_system_settings.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/shell/domain/shell_destinations.h"
#include "features/shell/presentation/self_update_port.h"
#include "features/shell/presentation/shell_conversions.h"
#include "features/shell/presentation/shell_download_work.h"
#include "features/shell/presentation/shell_native_engine.h"
#include "features/shell/presentation/shell_notifications.h"
#include "features/shell/presentation/shell_process_end.h"
#include "features/shell/presentation/shell_video_surfaces.h"
#include "features/shell/presentation/shell_tray.h"
#include "features/shell/presentation/shell_window.h"
#include "features/shell/presentation/update_work_pause.h"
#include "features/executions/domain/source_execution_activity.h"
#include "features/executions/domain/source_live_watch.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

namespace korvel {

namespace {

// A window hidden to the tray presents no frames; after-frame work runs
// after this long instead.
constexpr int afterFrameFallbackMs = 100;
// Bounds the whole flush of a quit, from the engine to the database, and not each step by itself.
constexpr auto quitFlushLimit = std::chrono::seconds(3);
// Applies to the measurement taken with admission closed; the one taken while it is open runs
// without this limit.
constexpr auto closedAdmissionMeasureLimit = std::chrono::seconds(2);

QString translated(const QString& key) { return AppLocalizations::tr(key); }

QList<RailItem> railItems(const QList<RailDestination>& items)
{
    QList<RailItem> list;
    for (const RailDestination& item : items)
        list.append(RailItem{item.index, item.labelKey, item.icon});
    return list;
}

// What dropped text holds: its valid links, and whether it is exactly one
// link with nothing else beside it.
struct DroppedLinks {
    QStringList valid;
    bool cleanSingle = false;
};

// Pieces are split at white space and compared after normalizing. The same link dropped twice
// gives two pieces but one entry in valid, so cleanSingle stays false, just as it does for one
// link with a word beside it.
DroppedLinks parseDroppedLinks(const QString& text)
{
    DroppedLinks links;
    int pieces = 0;
    for (const QString& piece : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        ++pieces;
        const QString normalized = Validators::normalizeDownloadableInput(piece);
        if (Validators::isDownloadableUrl(normalized) && !links.valid.contains(normalized))
            links.valid.append(normalized);
    }
    links.cleanSingle = pieces == 1 && links.valid.size() == 1;
    return links;
}

// These four answer for the shell in callbacks that can be called after it is gone. They touch no
// member, so they need no living object.
QCoro::Task<std::optional<Instant>> noDueWork() { co_return std::nullopt; }
QCoro::Task<QuitWorkCounts> nothingToQuit() { co_return QuitWorkCounts{}; }
QCoro::Task<bool> declined() { co_return false; }
QCoro::Task<ActiveWorkActivity> noActivity() { co_return ActiveWorkActivity{}; }

// The latch is taken by value, so the suspended coroutine keeps it alive without help from its
// caller.
QCoro::Task<> waitFor(std::shared_ptr<Latch> latch)
{
    auto opened = latch->wait();
    co_await std::move(opened);
}

QString backgroundNoticeTitle()
{
    return AppLocalizations::tr(QStringLiteral("tray.backgroundTitle"), {},
                                {{QStringLiteral("appName"), BrandConfig::current().displayName()}});
}

} // namespace

// The statuses of a download that is transferring or being processed.
constexpr std::array liveStatuses{DownloadStatus::downloading, DownloadStatus::postProcessing, DownloadStatus::merging,
                                  DownloadStatus::remuxing, DownloadStatus::converting};

// Reads the same list as liveDownloadCount. The early stop in activeWorkActivity depends on that:
// if the two disagreed about a status, the look through the rows could end before it had met them
// all.
bool isLiveDownload(const DownloadEntity& download)
{
    return std::ranges::find(liveStatuses, download.status) != liveStatuses.end();
}

namespace {

// Adds up the counts kept per status, so no row is visited. With 2 downloading, 1 merging and 40
// rows in statuses outside the list, the result is 3.
int liveDownloadCount(const DownloadStatusCounts& counts)
{
    int live = 0;
    for (const DownloadStatus status : liveStatuses)
        live += int(counts.count(status));
    return live;
}

} // namespace

// Throws std::invalid_argument when the stores are null. Members are initialized in the order of
// their declaration, so m_stores must be declared before m_rightPanel, whose initializer already
// reads from it.
AppScaffoldState::AppScaffoldState(ProviderContainer& container, std::unique_ptr<const Stores> stores,
                                   ShellPorts ports, QObject* parent)
    : QObject(parent)
    , m_stores(stores ? std::move(stores) : throw std::invalid_argument("AppScaffoldState needs its stores"))
    , m_ports(std::move(ports))
    , m_navigation(container.readShared(navigationProvider))
    , m_rightPanel(m_stores->rightPanel())
    , m_timers(container.readShared(timerSourceProvider))
    , m_clock(container.readShared(clockProvider))
{
    // Called before a method can reach a port; the methods here call through the ports without
    // testing them for null.
    m_ports.requireAll();
    // Seeds the comparison in onDestinationChanged, so the first change is measured against the
    // index the shell started with.
    m_lastDestination = m_navigation->index();
}

// Takes the shell's entries out of the shared slots, stops the scheduler and drops the watches in
// the body, while the members they need still exist. The stores are destroyed only after the body
// has ended.
AppScaffoldState::~AppScaffoldState()
{
    withdrawFollowingAutoAdmission();
    if (m_scheduler)
        m_scheduler->stop();
    m_liveWorkWatch.reset();
    m_activeExecutionCountWatch.reset();
    withdrawSourceLiveAdmission();
    // Waiting questions end unanswered, so no caller waits on a gone shell.
    const auto questions = std::exchange(m_questions, {});
    // The answers stay empty, so each waiting ask returns false. The questions were moved out of
    // the member first: a caller that resumes at once erases its id from the member, not from the
    // map being walked here.
    for (const auto& [id, latch] : questions)
        latch->open();
}

// Looks the record up in the list held in memory. An id that is not in it leaves the right panel
// as it was.
void AppScaffoldState::showDownloadDetail(qint64 downloadId)
{
    const DownloadRecords& downloads = m_downloads->state().downloads;
    const auto found = std::find_if(downloads.cbegin(), downloads.cend(),
                                    [downloadId](const DownloadEntity& download) { return download.id == downloadId; });
    if (found != downloads.cend())
        m_rightPanel->showDetail(*found);
}

SettingsPageSources AppScaffoldState::settingsPageSources()
{
    SettingsPageSources pages;
    pages.hardwareDecode = m_stores->hardwareDecode();
    pages.studioFolder = m_ports.conversions->studioFolder();
    pages.searchEngine = m_stores->searchEngine();
    pages.adBlock = m_stores->adBlock();
    pages.popupBlock = m_stores->popupBlock();
    pages.mediaSniffing = m_stores->mediaSniffing();
    pages.httpsEnforcement = m_stores->httpsEnforcement();
    pages.browserHistory = m_stores->browserHistory();
    pages.browserBookmarks = m_stores->browserBookmarks();
    // A copy for the lambdas below, so that they read and invalidate the value without capturing
    // the shell.
    const CurrentValue<bool> qualityFallback = m_stores->qualityFallback;
    pages.qualityFallback = std::make_shared<SettingsQualityFallback>(
        m_stores->preferences(), [qualityFallback] { return *qualityFallback(); },
        [qualityFallback] { qualityFallback.invalidate(); });
    pages.playlistSuggestions = std::make_shared<PlaylistOrganizationSuggestions>(m_stores->preferences());
    pages.showsPlaylistSuggestions = BrandConfig::current().offersLibraryDestinations();
    pages.sharing = m_stores->sharing();
    pages.floatingCapture = m_stores->floatingCaptureSettings();
    pages.clock = m_clock;
    // Shared by the two lambdas, so the permission check and the opening of the system settings
    // use one object, which lives as long as either of them.
    const auto notificationSettings =
        std::make_shared<NotificationSystemSettings>(NotificationSystemSettings::forSession(m_timers));
    pages.general.checkPermission = [notificationSettings] { return notificationSettings->checkPermission(); };
    pages.general.openNotificationSettings = [notificationSettings] {
        return notificationSettings->openSystemNotificationSettings();
    };
    pages.general.autoLaunch = m_stores->autoLaunch();
    pages.general.platform = *m_stores->autoLaunchPlatform();
    pages.folders = SettingsFolderPorts::onDisk(
        m_timers, DownloadPathSuggestionService(BrandConfig::current().brand()).brandFolder());
    const std::shared_ptr<AppFilePicker> files = m_stores->files();
    pages.folders.pickFolder = [files](QString title, std::optional<QString> start) {
        return files->getDirectoryPath(std::move(title), std::move(start));
    };
    // Comes last because it is handed the pages filled so far; a source set after this call would
    // be missing from what it receives.
    pages.advanced = settingsAdvancedSources(m_stores->advanced, pages, m_ports.selfUpdate);
    return pages;
}

// Built on the first call and then kept. The shell is its QObject parent and deletes it, so
// callers must not.
SettingsScreenServices* AppScaffoldState::settingsScreen()
{
    if (!m_settingsScreen)
        m_settingsScreen = new SettingsScreenServices(m_stores->settings(),
                                                      m_stores->settingsSection(),
                                                      m_timers, settingsPageSources(), this);
    return m_settingsScreen;
}

void AppScaffoldState::setStatusBanners(std::unique_ptr<ShellStatusBanners> banners)
{
    m_statusBanners = std::move(banners);
}

// Connects the shell to its stores and ports; a second call returns at once. The order matters:
// m_downloads and the source executions are set before the scheduler and the tray set-up, which
// dereference them, and the recovery latch exists before the first tick looks for it.
void AppScaffoldState::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(m_navigation.get(), &NavigationNotifier::stateChanged, this, &AppScaffoldState::onDestinationChanged);
    connect(m_rightPanel.get(), &RightPanelNotifier::changed, this, &AppScaffoldState::onRightPanelChanged);
    auto settings = m_stores->settings();
    connect(settings.get(), &SettingsNotifier::stateChanged, this, &AppScaffoldState::darkThemeChanged);
    m_downloads = m_stores->downloads();
    connect(m_stores->detailRequests().get(), &DownloadDetailRequests::requested, this,
            &AppScaffoldState::showDownloadDetail);
    bindSourceExecutions();
    // The latch is made before the recovery is started, because the recovery copies this pointer
    // on entry and opens that latch at its end.
    m_sourceExecutionRecovery = std::make_shared<Latch>();
    detach(recoverSourceExecutionsOnStartup(), this);
    const Lifetime life(this);
    m_updatePause = std::make_unique<UpdateWorkPause>(
        m_stores->preferences(), *workGate(), BrandConfig::current().id(),
        m_ports.selfUpdate, m_ports.updateSurfaces, m_ports.pausableWork, [this, life](bool authoritative) {
            return life ? activeWorkActivity(authoritative) : noActivity();
        });
    // Work paused for an install that did not happen is owed first.
    detach(m_updatePause->resumeWorkPausedForUpdate(), this);
    startDownloadScheduler();
    setupDownloadTrayStatus();
    setupCaptureDownloadListeners();
    publishFollowingAutoAdmission();
}

// Does nothing before start(), which creates the pause.
void AppScaffoldState::restartAndUpdate()
{
    if (m_updatePause)
        detach(m_updatePause->restartAndUpdateFromExternalSurface(), this);
}

// Before start() there is no pause to ask, so the result is a default lease that came from no
// gate.
QCoro::Task<AdmissionLease> AppScaffoldState::updateInstallAdmission()
{
    if (!m_updatePause)
        co_return AdmissionLease{};
    auto admitting = m_updatePause->admission();
    co_return co_await std::move(admitting);
}

int AppScaffoldState::destination() const { return m_navigation->index(); }

void AppScaffoldState::setDropHighlight(bool on)
{
    if (on == m_dropHighlight)
        return;
    m_dropHighlight = on;
    Q_EMIT dropHighlightChanged();
}

void AppScaffoldState::setBatchSelectionEmpty(bool empty)
{
    if (empty == m_batchSelectionEmpty)
        return;
    m_batchSelectionEmpty = empty;
    Q_EMIT batchSelectionEmptyChanged();
}

bool AppScaffoldState::usesFullWidthTopStrip() const { return korvel::usesFullWidthTopStrip(BrandConfig::current()); }

double AppScaffoldState::dropHighlightRadius() const { return korvel::dropHighlightRadius(BrandConfig::current()); }

QList<RailItem> AppScaffoldState::railPrimaryDestinations() const
{
    return railItems(korvel::railPrimaryDestinations(BrandConfig::current()));
}

QList<RailItem> AppScaffoldState::railBottomDestinations() const
{
    return railItems(korvel::railBottomDestinations(BrandConfig::current()));
}

void AppScaffoldState::setHomeScreen(QObject* home)
{
    if (home == m_homeScreen)
        return;
    m_homeScreen = home;
    Q_EMIT homeScreenChanged();
}

// Stored without a signal. homeState() hands it out only while a home screen is set, so a state
// left behind by an unmounted screen is not used.
void AppScaffoldState::setHomeState(QObject* state) { m_homeState = state; }

void AppScaffoldState::setWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    m_window = window;
    Q_EMIT windowChanged();
}

// --- Navigation -------------------------------------------------------------

void AppScaffoldState::handleNavigationTap(int index)
{
    // Turned on at the first visit and never turned off here. A tap sets it before the navigation,
    // so listeners hear of the visit before the destination changes.
    if (index == Destination::browser && !m_browserVisited) {
        m_browserVisited = true;
        Q_EMIT browserVisitedChanged();
    }
    // Closed here because onDestinationChanged leaves the drawer alone; a navigation made by code,
    // such as navigateToSettings, does not close it.
    closeHistoryDrawer();
    m_navigation->navigateToTab(index);
}

void AppScaffoldState::onDestinationChanged()
{
    const int previous = m_lastDestination;
    const int next = m_navigation->index();
    m_lastDestination = next;
    // Repeats the test of handleNavigationTap for a browser destination that was reached without a
    // tap.
    if (next == Destination::browser && !m_browserVisited) {
        m_browserVisited = true;
        Q_EMIT browserVisitedChanged();
    }
    Q_EMIT destinationChanged();
    // The notifier can report a state with the same index. destinationChanged still goes out then,
    // but the focus is not asked for again.
    if (next != previous) {
        scheduleAfterFrame([this] { Q_EMIT destinationFocusRequested(); });
    }
}

void AppScaffoldState::navigateToHome()
{
    m_navigation->navigateToTab(Destination::home);
    // When the user comes from another destination, the home screen may be mounted only with the
    // next frame. If home() is still null by then, the reset and the focus are dropped.
    scheduleAfterFrame([this] {
        if (HomeCommands* home = this->home()) {
            home->resetDownloadManagerNavigation();
            home->focusUrl();
        }
    });
}

void AppScaffoldState::navigateToSettings() { m_navigation->navigateToTab(Destination::settings); }

void AppScaffoldState::navigateToAllDownloads()
{
    // Chosen before the navigation, so the filter already stands on the full list when the
    // destination changes.
    m_stores->filter()->selectTab(int(FilterTab::all));
    m_navigation->navigateToTab(Destination::explore);
}

void AppScaffoldState::focusSearch()
{
    // A mounted home screen is not enough: the search takes the focus only while home is the
    // destination shown.
    if (HomeCommands* commands = home(); commands && destination() == Destination::home)
        commands->focusSearch();
}

// Tells whether the browser took the shortcut. browserAction is not called at all while the
// browser is hidden, and when it is called and returns false, the fallback runs just as it does
// for a hidden browser.
bool dispatchContextualBrowserShortcut(const std::function<bool()>& browserAction, bool browserShowing,
                                       const std::function<void()>& fallback)
{
    if (browserShowing && browserAction())
        return true;
    fallback();
    return false;
}

// focusSearch tests the destination itself. With the browser in front and no page taking the
// search, the fallback therefore changes nothing.
void AppScaffoldState::findInBrowserOrSearch()
{
    dispatchContextualBrowserShortcut([this] { return m_browserShortcuts->findInPage(); },
                                      destination() == Destination::browser, [this] { focusSearch(); });
}

// The fallback is empty, so false means that no tab was closed and that nothing else was done.
bool AppScaffoldState::closeBrowserTab()
{
    return dispatchContextualBrowserShortcut([this] { return m_browserShortcuts->closeActiveTab(); },
                                             destination() == Destination::browser, [] {});
}

void AppScaffoldState::pasteUrlAndStart()
{
    navigateToHome();
    // Queued behind the after-frame action of navigateToHome. Qt calls the slots of a signal in
    // the order they were connected, so on a presented frame the reset and the focus come before
    // the paste.
    scheduleAfterFrame([this] {
        if (HomeCommands* home = this->home())
            home->pasteUrlAndStart();
    });
}

void AppScaffoldState::togglePip()
{
    detach(m_ports.video->togglePip(), this);
}

void AppScaffoldState::pauseAllDownloads()
{
    if (HomeCommands* commands = home())
        commands->pauseAllDownloads();
}

void AppScaffoldState::resumeAllDownloads()
{
    if (HomeCommands* commands = home())
        commands->resumeAllDownloads();
}

QString AppScaffoldState::appDestinationSemanticLabel(int index) const { return translated(appDestinationLabelKey(index)); }

int AppScaffoldState::railHighlightedIndex(int selected) const
{
    return korvel::railHighlightedIndex(selected, BrandConfig::current());
}

bool AppScaffoldState::isHomeLikeDestination(int index) const { return korvel::isHomeLikeDestination(index); }

bool AppScaffoldState::showsDownloadsHistoryScreen(int index) const
{
    return korvel::showsDownloadsHistoryScreen(index);
}

ContentAreaLayout AppScaffoldState::contentLayout(double width, int destination, bool panelHasContent,
                                                  bool batchSelectionEmpty) const
{
    return layoutContentArea({width, destination, panelHasContent, batchSelectionEmpty});
}

// An explicit mode wins. In system mode the last report from setSystemPrefersDark decides, and
// without one the window colour of the palette: a lightness of 30 is dark, 240 is light, and 128
// itself counts as light.
bool AppScaffoldState::darkTheme() const
{
    switch (m_stores->settings()->state().themeMode) {
    case ThemeMode::dark: return true;
    case ThemeMode::light: return false;
    case ThemeMode::system: break;
    }
    if (m_systemPrefersDark)
        return *m_systemPrefersDark;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

// Passing nullopt takes an earlier report back, and darkTheme falls through to the palette again.
// The signal goes out even when an explicit mode leaves the result of darkTheme as it was.
void AppScaffoldState::setSystemPrefersDark(std::optional<bool> prefersDark)
{
    if (prefersDark == m_systemPrefersDark)
        return;
    m_systemPrefersDark = prefersDark;
    Q_EMIT darkThemeChanged();
}

// Stores an explicit mode, so the theme no longer follows the system afterwards. darkThemeChanged
// is not sent here; it comes from the settings' stateChanged, which start() connects.
void AppScaffoldState::switchTheme(bool dark)
{
    detach(m_stores->settings()->set(Settings::themeMode, dark ? ThemeMode::dark : ThemeMode::light), this);
}

QObject* AppScaffoldState::homeState() const
{
    return m_homeScreen ? m_homeState.data() : nullptr;
}

// Null when no home screen is mounted, and also when its state does not implement HomeCommands, so
// callers have to test the result.
HomeCommands* AppScaffoldState::home() const
{
    return qobject_cast<HomeCommands*>(homeState());
}

// --- History drawer and right panel ----------------------------------------

void AppScaffoldState::setHistoryDrawerOpen(bool open)
{
    if (open == m_historyDrawerOpen)
        return;
    m_historyDrawerOpen = open;
    Q_EMIT historyDrawerOpenChanged();
}

void AppScaffoldState::toggleHistoryDrawer() { setHistoryDrawerOpen(!m_historyDrawerOpen); }

void AppScaffoldState::closeHistoryDrawer() { setHistoryDrawerOpen(false); }

void AppScaffoldState::onRightPanelChanged(const std::shared_ptr<const RightPanelState>& previous,
                                           const std::shared_ptr<const RightPanelState>& next)
{
    if (!m_historyDrawerOpen)
        return;
    // Only modes and ids go into the decision. A progress update of the download on show therefore
    // has the same values before and after.
    auto downloadIdOf = [](const std::shared_ptr<const RightPanelState>& state) -> std::optional<qint64> {
        if (state && state->download)
            return state->download->id;
        return std::nullopt;
    };
    auto executionIdOf = [](const std::shared_ptr<const RightPanelState>& state) -> std::optional<QString> {
        if (state && state->execution)
            return state->execution->id;
        return std::nullopt;
    };
    const std::optional<RightPanelMode> previousMode =
        previous ? std::optional<RightPanelMode>(previous->mode) : std::nullopt;
    if (shouldDismissHistoryDrawerForRightPanelChange(previousMode, downloadIdOf(previous), executionIdOf(previous),
                                                      next->mode, downloadIdOf(next), executionIdOf(next)))
        closeHistoryDrawer();
}

// --- Frames -----------------------------------------------------------------

void AppScaffoldState::scheduleAfterFrame(std::function<void()> action)
{
    // Runs once: after the next presented frame or after the fallback,
    // whichever comes first; nothing once the shell is gone.
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    // Both triggers share the pending action. The first one moves it out before running it, so the
    // second finds it empty, even if it fires while the action is still running.
    auto runOnce = [pending] {
        if (!*pending)
            return;
        auto run = std::exchange(*pending, {});
        run();
    };
    if (m_window && m_window->isVisible())
        connect(m_window, &QQuickWindow::frameSwapped, this, runOnce, Qt::SingleShotConnection);
    // Started for a visible window too, because it can be hidden before it presents another frame.
    QTimer::singleShot(afterFrameFallbackMs, this, runOnce);
    // An idle scene presents no frame by itself. Without this request frameSwapped might not come,
    // and the action would wait for the fallback.
    if (m_window && m_window->isVisible())
        m_window->update();
}

// Not a coroutine itself: it sets the triggers and returns the task of waitFor. That task owns the
// latch and uses nothing of the shell, so it can finish after the shell is gone.
QCoro::Task<> AppScaffoldState::endOfFrame()
{
    auto latch = std::make_shared<Latch>();
    scheduleAfterFrame([latch] { latch->open(); });
    // The latch opens when the shell goes too: its fallback timer is the shell's.
    connect(this, &QObject::destroyed, latch.get(), [latch] { latch->open(); });
    return waitFor(latch);
}

QCoro::Task<QObject*> AppScaffoldState::waitForHomeScreen()
{
    const Lifetime life(this);
    // The screen is looked for before each of three frames and once more after the last. A hidden
    // window waits for the 100 ms fallback each time, so the result comes after roughly 300 ms and
    // can still be null.
    for (int wait = 0; wait < 3; ++wait) {
        if (m_homeScreen)
            co_return m_homeScreen.data();
        auto frame = endOfFrame();
        co_await std::move(frame);
        if (!life)
            co_return static_cast<QObject*>(nullptr);
    }
    co_return m_homeScreen.data();
}

// --- Window events -----------------------------------------------------------

void AppScaffoldState::setWindowFrameState(bool maximized, bool fullScreen)
{
    // Maximized counts as false while the window is full screen.
    const bool max = maximized && !fullScreen;
    // Compared after the correction above. Going from maximized to full screen turns the pair
    // (true, false) into (false, true), which is announced with one signal.
    if (max == m_windowMaximized && fullScreen == m_windowFullScreen)
        return;
    m_windowMaximized = max;
    m_windowFullScreen = fullScreen;
    Q_EMIT windowFrameChanged();
    m_ports.window->saveStateSoon();
}

void AppScaffoldState::onWindowFocus()
{
    // The clipboard is checked only where the URL field is at hand.
    HomeCommands* commands = home();
    if (commands && checksClipboardOnFocus(destination()) && m_stores->settings()->state().autoClipboardDetection)
        commands->checkClipboard();
}

void AppScaffoldState::onApplicationResumed()
{
    onWindowFocus();
    // A due time can pass while the application is not running freely, so the due work is looked
    // at now and not at the next planned tick.
    if (m_scheduler)
        m_scheduler->wake();
}

void AppScaffoldState::onSystemSuspend()
{
    detach(m_ports.video->quiesce(), this);
}

void AppScaffoldState::onWindowMovedOrResized()
{
    m_ports.window->saveStateSoon();
}

// --- Drops ------------------------------------------------------------------

void AppScaffoldState::handleDrop(const QStringList& items) { detach(drop(items), this); }

void AppScaffoldState::startAfterFrame(const QString& link)
{
    navigateToHome();
    scheduleAfterFrame([this, link] {
        if (HomeCommands* home = this->home())
            home->setUrlAndStart(link);
    });
}

// A lone web link starts at once, without the collecting step. Other drops are first turned into
// text; one clean link in it starts directly, while anything else that holds a valid link opens
// the batch import.
QCoro::Task<> AppScaffoldState::drop(QStringList items)
{
    const Lifetime life(this);
    setDropHighlight(false);
    // The comparison is case sensitive, so a link whose scheme is in capitals takes the collecting
    // path below.
    if (items.size() == 1
        && (items.first().startsWith(QLatin1String("http://")) || items.first().startsWith(QLatin1String("https://")))) {
        startAfterFrame(items.first());
        co_return;
    }
    auto collecting = collectDroppedUrlText(items);
    const DroppedItemsSummary summary = co_await std::move(collecting);
    if (!life)
        co_return;
    if (summary.supportedItems == 0) {
        // The converter's screen has drop zones of its own.
        if (destination() != Destination::converter)
            Q_EMIT toastRequested(QStringLiteral("warning"), translated(QStringLiteral("homeBatchDownload.noValidUrls")), 0);
        co_return;
    }
    const DroppedLinks links = parseDroppedLinks(summary.text);
    // Done before the links are tested, so a drop that had readable items but no valid link still
    // ends on the home screen, with the toast. A drop with no supported item has returned earlier
    // and leaves the destination alone.
    navigateToHome();
    if (links.valid.isEmpty()) {
        Q_EMIT toastRequested(QStringLiteral("warning"), translated(QStringLiteral("homeBatchDownload.noValidUrls")), 0);
        co_return;
    }
    auto waiting = waitForHomeScreen();
    QObject* home = co_await std::move(waiting);
    if (!life || !home)
        co_return;
    // Skipped items are only reported; the import of the others goes on.
    if (summary.unusableItems > 0) {
        const QString skipped = AppLocalizations::trPlural(QStringLiteral("libraryExplorer.itemsSkippedSuffix"),
                                                           summary.unusableItems)
                                    .trimmed();
        Q_EMIT toastRequested(QStringLiteral("warning"), skipped, 6000);
    }
    // The object waited for is the screen, while the commands belong to its state object, which
    // can be absent or lack the interface even when the screen is there.
    HomeCommands* commands = this->home();
    if (!commands) {
        appLogger().warning(QStringLiteral("Failed to import dropped URLs: the home screen cannot take them"));
        co_return;
    }
    // The batch import is given the whole collected text, with duplicates and other words still in
    // it, and not the list filtered here.
    if (links.cleanSingle)
        commands->setUrlAndStart(links.valid.first());
    else
        commands->showBatchImport(summary.text);
}

// --- Questions ----------------------------------------------------------------

QCoro::Task<bool> AppScaffoldState::ask(QString title, QString message, QString confirmLabel, bool overUpdateGate)
{
    const Lifetime life(this);
    // The number ties the signal to its answer. It only counts up, so a late answer to a finished
    // question finds no entry and is ignored.
    const int id = m_nextQuestion++;
    auto latch = std::make_shared<Latch>();
    // Shared with the map, so it can still be read after the shell and its maps are gone. It stays
    // empty unless answerConfirmation fills it.
    auto answer = std::make_shared<std::optional<bool>>();
    m_questions[id] = latch;
    m_answers[id] = answer;
    // Both map entries are in place by now, because a directly connected listener may call
    // answerConfirmation before this emit returns.
    Q_EMIT confirmationRequested(id, title, message, confirmLabel, overUpdateGate);
    auto answered = latch->wait();
    co_await std::move(answered);
    if (life) {
        m_questions.erase(id);
        m_answers.erase(id);
    }
    // Empty means that the shell ended before the user answered, and that counts as a no.
    co_return answer->value_or(false);
}

// Ids that are unknown or already answered and erased are ignored.
void AppScaffoldState::answerConfirmation(int id, bool confirmed)
{
    const auto question = m_questions.find(id);
    if (question == m_questions.end())
        return;
    *m_answers[id] = confirmed;
    // The answer is written before this call, because opening the latch can resume ask, which
    // reads the answer and erases both entries.
    question->second->open();
}

// --- Work measurement, the scheduler and the tray ------------------------------

ProcessWorkAdmissionGate* AppScaffoldState::workGate() { return m_stores->workGate().get(); }

// Gathers the live downloads, the native engine's transfers, the conversions and the executions
// into one summary. In authoritative mode the downloads and conversions are read afresh and a
// failed probe is rethrown, so a guess cannot pass for a measurement. Otherwise the list in memory
// serves, and a failed probe is logged and replaced by the last known figures.
QCoro::Task<ActiveWorkActivity> AppScaffoldState::activeWorkActivity(bool requireAuthoritative)
{
    const Lifetime life(this);
    // Copied before the first await, so that a summary can still be made when the shell and its
    // member are gone.
    const int lastExecutions = m_lastActiveExecutionCount;
    DownloadRecords rows;
    // The shown list's status counts say how many live rows it holds: the
    // look stops once it has found them all, and a list with none (a long
    // history of finished rows) is not looked through at all.
    std::optional<int> expectedLive;
    if (requireAuthoritative) {
        auto reading = m_ports.downloadWork->readLiveDownloads();
        rows = co_await std::move(reading);
        if (!life)
            co_return summarizeActiveWork(0, {}, lastExecutions, 0, 0, {});
    } else if (m_downloads) {
        const DownloadsState& state = m_downloads->state();
        rows = state.downloads;
        expectedLive = liveDownloadCount(state.statusCounts());
    }
    QSet<qint64> liveIds;
    int unpausable = 0;
    int found = 0;
    for (const DownloadEntity& row : rows) {
        // With 2 live rows in a list of 500, the loop ends at the row after the second one; with
        // none expected, it ends at the first row. An authoritative read has no expected count and
        // visits every row.
        if (expectedLive && found >= *expectedLive)
            break;
        if (!isLiveDownload(row))
            continue;
        ++found;
        liveIds.insert(row.id);
        if (!row.canPause())
            ++unpausable;
    }
    // Begins as the number of live rows, which stands in for the engine's own count when the probe
    // fails outside authoritative mode.
    int native = int(liveIds.size());
    // Captures the engine and the timers but not the shell, so the probe does not depend on the
    // shell still being there.
    auto probing = runCatching<int>([engine = m_ports.nativeEngine, requireAuthoritative, timers = m_timers] {
        return boundedActivityProbe(engine->activeDownloads(), requireAuthoritative, timers);
    });
    const Caught<int> probed = co_await std::move(probing);
    if (probed.isFailure() && requireAuthoritative)
        std::rethrow_exception(probed.exceptionOrNull());
    if (probed.isFailure())
        appLogger().warning(QStringLiteral("Could not read native active-download count: ")
                            + errorText(probed.exceptionOrNull()));
    else
        native = probed.dataOrThrow();
    // The ports are needed from here on. When the shell has gone, the summary is made from what
    // was measured so far, with 0 conversions.
    if (!life)
        co_return summarizeActiveWork(0, liveIds, lastExecutions, 0, native, {});
    int conversions = m_ports.conversions->unfinished();
    if (requireAuthoritative) {
        // The queue may not have listed a job the database already holds.
        auto reading = m_ports.conversions->readUnfinished();
        const int stored = co_await std::move(reading);
        if (!life)
            co_return summarizeActiveWork(std::max(conversions, stored), liveIds, lastExecutions, 0, native, {});
        // The larger number is taken and not the sum, because a job can be in both places: 2 in
        // the queue and 3 stored give 3.
        conversions = std::max(conversions, stored);
    }
    // Null until start() has bound the executions; the last known count is used in that case.
    const std::shared_ptr<SourceExecutionActivity> executions = m_sourceExecutions;
    if (!executions)
        co_return summarizeActiveWork(conversions, liveIds, m_lastActiveExecutionCount, 0, native, {}, unpausable);
    auto snapshotting = runCatching<SourceExecutionActivitySnapshot>(
        [executions, liveIds, requireAuthoritative, timers = m_timers] {
            return boundedActivityProbe(executions->getActivitySnapshot(liveIds), requireAuthoritative, timers);
        });
    const Caught<SourceExecutionActivitySnapshot> snapshotted = co_await std::move(snapshotting);
    if (snapshotted.isFailure() && requireAuthoritative)
        std::rethrow_exception(snapshotted.exceptionOrNull());
    if (snapshotted.isFailure()) {
        appLogger().warning(QStringLiteral("Could not read durable active-work snapshot: ")
                            + errorText(snapshotted.exceptionOrNull()));
        // The member may have been updated by the tray's count watch during the await, so it is
        // preferred to the copy while the shell lives.
        if (life)
            co_return summarizeActiveWork(conversions, liveIds, m_lastActiveExecutionCount, 0, native, {});
        co_return summarizeActiveWork(conversions, liveIds, lastExecutions, 0, native, {});
    }
    const SourceExecutionActivitySnapshot& snapshot = snapshotted.dataOrThrow();
    // Kept for later calls whose snapshot fails.
    if (life)
        m_lastActiveExecutionCount = int(snapshot.activeExecutionCount);
    co_return summarizeActiveWork(conversions, liveIds, int(snapshot.activeExecutionCount),
                                  int(snapshot.waitingLiveExecutionCount), native, snapshot.ownedActiveDownloadIds,
                                  unpausable);
}

// Starts the ticks and connects two reasons to wake early: the network coming back and a change in
// the live work. bindSourceExecutions must have run, since its activity is watched here.
void AppScaffoldState::startDownloadScheduler()
{
    auto timers = m_timers;
    auto clock = m_clock;
    m_scheduler = std::make_shared<DownloadSchedulerService>(timers, clock, [](std::exception_ptr error) {
        appLogger().error(QStringLiteral("Durable due-work scheduler failed"), LogError(error));
    });
    const Lifetime life(this);
    m_scheduler->start([this, life]() { return life ? schedulerTick() : noDueWork(); });
    // Held weakly, so the callback of the watch does not keep the scheduler alive after the shell
    // has let it go.
    const std::weak_ptr<DownloadSchedulerService> scheduler = m_scheduler;
    // Due work that waited for the network runs once it is back.
    const std::shared_ptr<ConnectivityService> connectivity = m_stores->connectivity();
    connect(connectivity.get(), &ConnectivityService::connectivityChanged, this,
            [this](const QList<ConnectionKind>& connections) {
                const bool online = std::any_of(connections.cbegin(), connections.cend(),
                                                [](ConnectionKind kind) { return kind != ConnectionKind::none; });
                // Only the step to online wakes the scheduler. Whatever is not known to be online
                // before this report counts as offline, so of several online reports in a row just
                // the first has an effect.
                const bool reconnected = online && m_lastOnline != true;
                m_lastOnline = online;
                if (reconnected && m_scheduler)
                    m_scheduler->wake();
            });
    m_liveWorkWatch = m_sourceExecutions->watchLiveWorkRevision(
        [scheduler](const qint64&) {
            if (const auto running = scheduler.lock())
                running->wake();
        },
        [](std::exception_ptr error) {
            appLogger().warning(QStringLiteral("Durable live-work change stream failed: ") + errorText(error));
        });
}

// Keeps m_dueWorkRunning true for the length of one pass. The failure is caught first so that the
// flag is cleared in that case too, and dataOrThrow then passes it on to the scheduler.
QCoro::Task<std::optional<Instant>> AppScaffoldState::schedulerTick()
{
    const Lifetime life(this);
    m_dueWorkRunning = true;
    Caught<std::optional<Instant>> next = co_await caught(runDueWork());
    if (life)
        m_dueWorkRunning = false;
    co_return std::move(next).dataOrThrow();
}

// Makes one pass: it starts the scheduled downloads that are due, lets the live watch process one
// due item, and returns the earliest time at which something is due again. The result is nullopt
// when neither a probe nor a download is planned.
QCoro::Task<std::optional<Instant>> AppScaffoldState::runDueWork()
{
    const Lifetime life(this);
    // Closed for an update install or a quit: nothing runs, the next try is 30 s away.
    AdmissionLease lease = workGate()->tryAcquireWork();
    // The lease is a local of this coroutine, so it is held over all the awaits below and the
    // whole pass counts as admitted work.
    if (!lease)
        co_return m_clock->now() + DownloadSchedulerService::fallbackDelay;
    // Without this wait a pass could handle executions that the start-up recovery is still
    // repairing. The latch opens after a failed recovery as well, so the wait does not depend on
    // its success.
    if (const std::shared_ptr<Latch> recovery = m_sourceExecutionRecovery; recovery && !recovery->isOpen()) {
        auto waiting = recovery->wait();
        co_await std::move(waiting);
        if (!life)
            co_return std::nullopt;
    }
    if (!m_startupRecoveryPassDone) {
        // Set before the recovery is awaited, so a repeat that throws is not tried again at the
        // next tick.
        m_startupRecoveryPassDone = true;
        // Repeated only when the start-up run failed: once it has resumed
        // executions, their claims belong to this process, and a second
        // repair would take them for a dead one's.
        if (m_startupRecoveryFailed) {
            auto recovering = runSourceExecutionRecovery();
            co_await std::move(recovering);
            if (!life)
                co_return std::nullopt;
        }
    }
    auto starting = m_ports.downloadWork->startDueScheduledDownloads();
    co_await std::move(starting);
    if (!life)
        co_return std::nullopt;
    // Holds its own reference, which keeps the watch alive during the await if the shell lets go
    // of it.
    const std::shared_ptr<SourceLiveWatch> liveWatch = m_sourceLiveWatch;
    auto processing = liveWatch->processOneDue();
    const SourceLiveWatchProcessResult processed = co_await std::move(processing);
    if (!life)
        co_return std::nullopt;
    const bool didWork = processed.outcome != SourceLiveWatchProcessOutcome::noWork;
    if (didWork) {
        auto publishing = publishPendingExecutionNotifications();
        co_await std::move(publishing);
        if (!life)
            co_return std::nullopt;
    }
    const std::shared_ptr<SourceExecutionActivity> executions = m_sourceExecutions;
    auto reading = executions->earliestNextLiveProbeAt();
    const std::optional<QDateTime> nextProbe = co_await std::move(reading);
    if (!life)
        co_return std::nullopt;
    std::optional<Instant> next;
    if (nextProbe) {
        // One pass handles one item, so with three probes due the ticks follow each other through
        // the wake below. didWork belongs to that test: a due time that a pass could not act on
        // would otherwise wake the scheduler over and over.
        next = fromDateTime(*nextProbe);
        // The next probe is due already: it runs right after this tick.
        if (didWork && *next <= m_clock->now())
            m_scheduler->wake();
    }
    if (const std::optional<qint64> downloadAt = m_ports.downloadWork->earliestScheduledDownloadAt()) {
        // The port gives milliseconds and they are converted to microseconds, so 1500 becomes
        // 1500000. The earlier time wins: a probe at 12:05 and a download at 12:03 give 12:03.
        const Instant at(std::chrono::duration_cast<Microseconds>(std::chrono::milliseconds(*downloadAt)));
        if (!next || at < *next)
            next = at;
    }
    co_return next;
}

// The update, download and conversion listeners are each run once by hand after being connected,
// because a signal tells only of later changes. m_downloads and m_sourceExecutions must be set
// before this is called.
void AppScaffoldState::setupDownloadTrayStatus()
{
    auto onUpdate = [this] {
        ++m_updateListenerRuns;
        if (m_updatePause)
            detach(m_updatePause->refreshUpdateReadySurfaces(), this);
    };
    m_ports.selfUpdate->watchUpdateState(this, onUpdate);
    onUpdate();
    auto onDownloads = [this] {
        // Only what the tray and the scheduler read; a progress tick changes neither.
        ++m_trayListenerRuns;
        const int live = liveDownloadCount(m_downloads->state().statusCounts());
        if (live != m_lastLiveDownloadCount) {
            m_lastLiveDownloadCount = live;
            detach(refreshTrayStatus(), this);
        }
        const std::optional<qint64> earliest = m_ports.downloadWork->earliestScheduledDownloadAt();
        // The flag tells a value never read from one read as nullopt. The first reading wakes
        // nobody, since start() has just started the scheduler; a later change does, and so does
        // the removal of the last scheduled time.
        if (!m_earliestScheduledRead || earliest != m_lastEarliestScheduled) {
            const bool first = !m_earliestScheduledRead;
            m_earliestScheduledRead = true;
            m_lastEarliestScheduled = earliest;
            if (!first && m_scheduler)
                m_scheduler->wake();
        }
    };
    connect(m_downloads.get(), &DownloadsNotifier::stateChanged, this, onDownloads);
    onDownloads();
    // The queue publishes every progress step; only a new count reaches the tray.
    auto onConversions = [this] {
        ++m_conversionListenerRuns;
        const int active = m_ports.conversions->unfinished();
        if (active == m_lastActiveConversions)
            return;
        m_lastActiveConversions = active;
        detach(refreshTrayStatus(), this);
    };
    m_ports.conversions->watch(this, onConversions);
    onConversions();
    const Lifetime life(this);
    m_activeExecutionCountWatch = m_sourceExecutions->watchActiveExecutionCount(
        [this, life](const qint64& count) {
            if (!life)
                return;
            // Stored before the refresh, because activeWorkActivity falls back on this count when
            // its own snapshot fails.
            m_lastActiveExecutionCount = int(count);
            detach(refreshTrayStatus(), this);
        },
        [](std::exception_ptr error) {
            appLogger().warning(QStringLiteral("Durable active-work change stream failed: ") + errorText(error));
        });
}

QCoro::Task<> AppScaffoldState::refreshTrayStatus()
{
    const Lifetime life(this);
    // Refreshes can overlap, as each one awaits a measurement. If number 6 starts while 5 is still
    // measuring, 5 finds a 6 in the member afterwards and stops, so its older count does not
    // replace the newer one.
    const int generation = ++m_trayRefreshGeneration;
    auto measuring = activeWorkActivity();
    const ActiveWorkActivity activity = co_await std::move(measuring);
    if (!life || generation != m_trayRefreshGeneration)
        co_return;
    auto updating = m_ports.tray->updateDownloadStatus(activity.taskCountWithoutConversions(), activity.conversions);
    co_await std::move(updating);
    if (!life || !m_updatePause)
        co_return;
    // Given the activity the tray has just shown, so both work from one measurement.
    auto refreshing = m_updatePause->refreshUpdateReadySurfaces(activity);
    co_await std::move(refreshing);
}

// --- Quitting -----------------------------------------------------------------

QuitWorkHandoff& AppScaffoldState::quitWorkHandoff()
{
    // Made at the first quit and kept for later ones. Once the shell is gone its callbacks answer
    // with a null gate, empty counts and a refusal.
    if (!m_quitWorkHandoff) {
        const Lifetime life(this);
        // Plain lambdas that hand over to members: no capture outlives its call.
        m_quitWorkHandoff = std::make_unique<QuitWorkHandoff>(
            [this, life]() -> ProcessWorkAdmissionGate* { return life ? workGate() : nullptr; },
            [this, life](bool admissionClosed) {
                return life ? measureQuitWork(admissionClosed) : nothingToQuit();
            },
            [this, life](QuitWorkCounts current, QuitWorkCounts acknowledged) {
                return life ? confirmQuitWork(current, acknowledged) : declined();
            });
    }
    return *m_quitWorkHandoff;
}

// With admission closed the count is authoritative, and a source that cannot be read throws out of
// here instead of passing for no work. While admission is still open, the quick count with its
// fallbacks is used.
QCoro::Task<QuitWorkCounts> AppScaffoldState::measureQuitWork(bool admissionClosed)
{
    const Lifetime life(this);
    ActiveWorkActivity activity;
    if (admissionClosed) {
        auto measuring = withTimeLimit(activeWorkActivity(true), closedAdmissionMeasureLimit, m_timers);
        activity = co_await std::move(measuring);
    } else {
        auto measuring = activeWorkActivity();
        activity = co_await std::move(measuring);
    }
    QuitWorkCounts counts;
    counts.tasks = activity.taskCountWithoutConversions();
    counts.conversions = life ? activity.conversions : 0;
    co_return counts;
}

// Asks only about work beyond what was acknowledged before: 3 tasks now against 3 acknowledged ask
// nothing, while 4 against 3 ask again. Tasks and conversions are separate questions, and a no to
// either stops the quit. The window is shown before each question, because it may be hidden in the
// tray, where no answer could be given.
QCoro::Task<bool> AppScaffoldState::confirmQuitWork(QuitWorkCounts current, QuitWorkCounts acknowledged)
{
    const Lifetime life(this);
    if (current.tasks > acknowledged.tasks) {
        auto showing = m_ports.window->show();
        co_await std::move(showing);
        if (!life)
            co_return false;
        auto asking = ask(translated(QStringLiteral("tray.quitDownloadsTitle")),
                          AppLocalizations::trayQuitDownloads(current.tasks),
                          translated(QStringLiteral("tray.quitAnyway")), true);
        if (!co_await std::move(asking))
            co_return false;
    }
    if (life && current.conversions > acknowledged.conversions) {
        auto showing = m_ports.window->show();
        co_await std::move(showing);
        if (!life)
            co_return false;
        auto asking = ask(translated(QStringLiteral("converter.quitWhileConvertingTitle")),
                          AppLocalizations::converterQuitWhileConverting(current.conversions),
                          translated(QStringLiteral("converter.quitAnyway")), true);
        if (!co_await std::move(asking))
            co_return false;
    }
    co_return true;
}

void AppScaffoldState::quitNow(const QString& reason) { detach(quit(reason), this); }

QCoro::Task<> AppScaffoldState::quit(QString reason)
{
    const Lifetime life(this);
    appLogger().warning(QStringLiteral("Quit: close requested (") + reason + QLatin1Char(')'));
    if (m_quitting)
        co_return;
    auto handingOff = quitWorkHandoff().run();
    const bool proceed = co_await std::move(handingOff);
    // m_quitting is tested a second time because another quit or the end of the session may have
    // gone ahead while this one waited for its answer. It is set only after the agreement, so a
    // declined quit can be tried again.
    if (!life || !proceed || m_quitting)
        co_return;
    m_quitting = true;
    auto flushing = flushWithinLimit();
    co_await std::move(flushing);
    endProcess(SessionMarker::quitStampReason(reason));
}

// Asks no question and measures no work. The lease stays held until the coroutine ends, which
// covers the flush.
QCoro::Task<> AppScaffoldState::quitForSessionEnd()
{
    // The session-end service has stamped the session already.
    AdmissionLease lease = workGate()->tryAcquireQuit();
    // A quit still waiting for its answer sees this at its second test and stops.
    m_quitting = true;
    auto flushing = flushWithinLimit();
    co_await std::move(flushing);
    // Without a reason endProcess writes no stamp of its own, so the existing one is kept.
    endProcess(std::nullopt);
}

// Whatever the flush or its limit throws ends here as a log line, so the caller goes on to
// endProcess.
QCoro::Task<> AppScaffoldState::flushWithinLimit()
{
    try {
        auto flushing = withTimeLimit(flushBeforeQuit(), quitFlushLimit, m_timers);
        co_await std::move(flushing);
    } catch (...) {
        appLogger().warning(QStringLiteral("Quit: flush did not finish cleanly (") + errorText(std::current_exception())
                            + QLatin1Char(')'));
    }
}

// The engine is stopped first, so that it is not left transferring while the rest closes, and the
// database is closed last, after the steps before it have had their turn. The engine, PiP,
// analytics and database steps each catch their own failure, so one of them failing does not keep
// the next from running.
QCoro::Task<bool> AppScaffoldState::flushBeforeQuit()
{
    const Lifetime life(this);
    appLogger().warning(QStringLiteral("Quit: stopping native Download Engine"));
    try {
        auto stopping = m_ports.nativeEngine->shutdown();
        const bool stopped = co_await std::move(stopping);
        if (!stopped)
            appLogger().warning(QStringLiteral("Quit: native Download Engine shutdown timed out"));
    } catch (...) {
        appLogger().warning(QStringLiteral("Quit: native Download Engine shutdown failed (")
                            + errorText(std::current_exception()) + QLatin1Char(')'));
    }
    appLogger().warning(QStringLiteral("Quit: closing desktop PiP"));
    if (life) {
        try {
            auto closing = m_ports.video->closePipForQuit();
            co_await std::move(closing);
        } catch (...) {
            appLogger().warning(QStringLiteral("Quit: desktop PiP close failed (") + errorText(std::current_exception())
                                + QLatin1Char(')'));
        }
    }
    appLogger().warning(QStringLiteral("Quit: saving window state"));
    if (life) {
        auto saving = m_ports.window->saveState();
        co_await std::move(saving);
    }
    appLogger().warning(QStringLiteral("Quit: flushing analytics"));
    if (life) {
        try {
            auto flushing = m_ports.processEnd->flushAnalytics();
            co_await std::move(flushing);
        } catch (...) {
        }
    }
    appLogger().warning(QStringLiteral("Quit: closing database"));
    if (life) {
        try {
            auto closing = m_ports.processEnd->closeDatabase();
            co_await std::move(closing);
        } catch (...) {
        }
    }
    appLogger().warning(QStringLiteral("Quit: flush complete"));
    co_return true;
}

// The stamp is written before exitNow, because code after that call cannot be relied on to run.
void AppScaffoldState::endProcess(const std::optional<QString>& stampReason)
{
    appLogger().warning(QStringLiteral("Exit: the quit ends the app (")
                        + stampReason.value_or(QStringLiteral("session end")) + QLatin1Char(')'));
    if (stampReason)
        m_ports.processEnd->stampSessionEnded(*stampReason);
    m_ports.processEnd->exitNow();
}

void AppScaffoldState::onWindowClose() { detach(closeWindow(), this); }

// Quits only when there is no active work and the tray setting is off. Otherwise the app stays:
// the window is hidden to the tray, or minimized when the tray cannot take it. Two running
// downloads therefore keep the app alive even with minimizeToTray turned off.
QCoro::Task<> AppScaffoldState::closeWindow()
{
    const Lifetime life(this);
    auto measuring = activeWorkActivity();
    const ActiveWorkActivity activity = co_await std::move(measuring);
    if (!life)
        co_return;
    const int tasks = activity.taskCountWithoutConversions();
    const bool workActive = tasks + activity.conversions > 0;
    const bool minimizeToTray = m_stores->settings()->state().minimizeToTray;
    // The tray is asked only when the window may be hidden; on the way to a quit this stays false
    // and is not read.
    bool canHide = false;
    if (minimizeToTray || workActive) {
        auto asking = m_ports.tray->canHideWindow();
        canHide = co_await std::move(asking);
    }
    if (!life)
        co_return;
    if (!minimizeToTray && !workActive) {
        auto quitting = quit(QStringLiteral("window close button"));
        co_await std::move(quitting);
        co_return;
    }
    // Saved while the window still has its shown state, before it is minimized or hidden.
    auto saving = m_ports.window->saveState();
    co_await std::move(saving);
    if (!life)
        co_return;
    if (!canHide) {
        auto minimizing = m_ports.window->minimize();
        co_await std::move(minimizing);
        co_return;
    }
    auto hiding = m_ports.window->hide();
    co_await std::move(hiding);
    if (!life)
        co_return;
    // Uses the counts measured at the start of the close, so the tray and the notice below name
    // the same number of tasks.
    auto updating = m_ports.tray->updateDownloadStatus(tasks, activity.conversions);
    co_await std::move(updating);
    // The notice appears once in the life of the shell and only for tasks; conversions alone hide
    // the window without it.
    if (!life || tasks <= 0 || m_backgroundNoticeShown)
        co_return;
    // Set before the await, so a second close during the notification does not send another.
    m_backgroundNoticeShown = true;
    auto notifying = m_ports.notifications->notify(backgroundNoticeTitle(), AppLocalizations::trayBackgroundBody(tasks));
    co_await std::move(notifying);
}

} // namespace korvel
