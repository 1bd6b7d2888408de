/*
 * Builds the desktop's main window with the objects behind it, then runs the start-up work that
 * waits for its first frame. Loading creates the gate, desktop integration, playback, shell, home
 * and browser in order of need, gives them to the QML root as initial properties and then loads
 * that root. The first frame, or a zero timer on a hidden start, starts the binary and database
 * checks and the post-frame steps. One of those steps starts the phased background chain, which in
 * turn starts the backend chain. Coroutines that go on using the view after a wait first test a
 * weak pointer to the gate, which goes when the destructor resets the engine.
 */
#include "app/browser_media_route.h"
#include "app/explore_destination_binding.h"
#include "app/following_destination_binding.h"
#include "features/following/presentation/following_destination.h"
#include "features/playback_state/wiring/playback_state_providers.h"
#include "features/youtube_search/presentation/explore_destination.h"
#include "app/root_view.h"

#include "app/app_entry_gate.h"
#include "app/app_link_intake.h"
#include "app/app_startup_service.h"
#include "app/app_update_offer.h"
#include "app/root_entry_gate_ports.h"
#include "app/root_player_window.h"
#include "app/database_recovery_prompt.h"
#include "app/desktop_integration.h"
#include "app/start_steps.h"
#include "features/capture/presentation/capture_lifecycle_controller.h"
#include "features/capture/presentation/capture_preferences_notifier.h"
#include "features/capture/presentation/capture_service.h"
#include "features/capture/wiring/capture_providers.h"
#include "features/capture/wiring/floating_capture_boot.h"
#include "core/binaries/binary_manager.h"
#include "core/binaries/binary_setup_telemetry.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/binaries/tool_providers.h"
#include "core/config/app_constants.h"
#include "core/config/brand_config.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/network/backend_providers.h"
#include "core/network/shared_http_client.h"
#include "core/network/tool_proxy.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/services/clipboard/clipboard_service.h"
#include "core/platform/desktop/uri_scheme_registration.h"
#include "core/platform/session_end_signals.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/services/diagnostics/crash_proof_finder.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/services/web_view/web_view_providers.h"
#include "features/browser/data/browser_stored_list.h"
#include "features/browser/data/download_inbox_claim_store.h"
#include "features/browser/domain/browser_experience.h"
#include "features/browser/domain/browser_navigation_requests.h"
#include "features/browser/domain/browser_pending_chromium_url.h"
#include "features/browser/presentation/launcher/korvel_browser_launcher.h"
#include "features/browser/domain/browser_request_rules.h"
#include "features/browser/wiring/browser_preference_providers.h"
#include "features/browser/presentation/browser_screen_state.h"
#include "features/browser/wiring/browser_page_catalog_providers.h"
#include "features/browser/data/korvel_browser_install_controller.h"
#include "features/browser/wiring/browser_release_providers.h"
#include "features/browser/wiring/browser_providers.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/crash_signals/wiring/crash_signals_providers.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/session/session_marker.h"
#include "core/services/startup/startup_profiler.h"
#include "core/services/startup/startup_service.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/main_window_host.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/stale_temp_sweeper.h"
#include "app/conversion_shell_port.h"
#include "features/crash_signals/wiring/crash_signal_hooks.h"
#include "features/download_detail/wiring/download_detail_binding.h"
#include "features/download_detail/presentation/list_detail_download_actions.h"
#include "features/download_detail/presentation/frame_scheduler.h"
#include "features/download_detail/presentation/download_detail_host.h"
#include "features/download_detail/wiring/panel_player_binding.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/library/wiring/library_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/extraction/wiring/extraction_history_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/presentation/home_overlay_playback.h"
#include "features/home/presentation/home_screen_state.h"
#include "features/home/presentation/home_screen_stores.h"
#include "features/home/wiring/home_batch_selection.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/home/wiring/home_screen_prompter_provider.h"
#include "features/home/wiring/home_site_login.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/presentation/playback_surface_session.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/playback_state/wiring/hardware_decode_push.h"
#include "features/playback_state/domain/player_manager.h"
#include "features/playback_state/wiring/player_state_providers.h"
#include "features/playback_state/domain/shared_playback_values.h"
#include "core/platform/desktop/display_sleep_inhibitor.h"
#include "features/playback_state/wiring/watch_progress_provider.h"
#include "features/player/data/mini_player_position_service.h"
#include "features/player/wiring/mini_player_position_provider.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/player/presentation/desktop_playback.h"
#include "features/playback_state/domain/player_screens.h"
#include "features/player/presentation/floating_video_host.h"
#include "features/player/wiring/desktop_player_parts.h"
#include "features/player/wiring/full_player_tools.h"
#include "features/player/wiring/quick_edit_tools.h"
#include "features/player/wiring/playback_video_surfaces.h"
#include "features/settings/domain/settings_state.h"
#include "features/studio/presentation/studio_screen_controller.h"
#include "features/studio/wiring/studio_screen_binding.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "features/shell/presentation/app_scaffold_stores.h"
#include "features/shell/presentation/shell_download_work.h"
#include "features/shell/presentation/shell_notifications.h"
#include "features/shell/wiring/shell_container_ports.h"
#include "features/shell/presentation/shell_status_banners_binding.h"
#include "features/support/domain/support_report.h"
#include "app/assistant_screen_binding.h"
#include "features/assistant/presentation/assistant_screen_model.h"
#include "app/library_screen_binding.h"
#include "app/support_screen_binding.h"
#include "features/support/wiring/messages_panel_binding.h"
#include "features/support/presentation/contact_support_dialog.h"
#include "features/support/presentation/support_screen_host.h"
#include "features/support/presentation/messages_panel_model.h"
#include "features/tool_setup/presentation/binary_setup_notifier.h"
#include "features/url_intake/wiring/url_intake_providers.h"
#include "features/vault/data/vault_startup_maintenance.h"
#include "features/vault/wiring/vault_providers.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

// The views' modules are compiled in; their types register as the engine imports them.
Q_IMPORT_QML_PLUGIN(Korvel_AppPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ToolSetupPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_DownloadsPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_PlayerPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_HomePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_CommandBarPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_DownloadListPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_SiteSignInPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_VaultPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_DownloadDetailPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_IncidentsPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_LibraryPlugin)

namespace korvel {

namespace {

// A play from the home lists goes to the desktop's playback while it lives.
class DesktopPlayerScreens final : public PlayerScreens {
public:
    explicit DesktopPlayerScreens(DesktopPlayback* playback)
        : m_playback(playback)
    {
    }
    void openPlayerScreen(const DownloadEntity& download) override
    {
        if (m_playback)
            m_playback->play(download);
    }

private:
    // Becomes null when the playback is destroyed, so a home, library or studio screen that still
    // holds this port calls nothing.
    QPointer<DesktopPlayback> m_playback;
};

// The home lists' overlay players and image viewer are the desktop
// playback's while it lives; without it nothing routes and nothing opens.
class DesktopOverlayPlayback final : public HomeOverlayPlayback {
public:
    explicit DesktopOverlayPlayback(DesktopPlayback* playback)
        : m_playback(playback)
    {
    }
    // The download is taken by value, so the coroutine owns it and can move it on; a reference
    // could dangle once the call suspends.
    QCoro::Task<PlaybackSurfaceRouteOutcome> routeToActiveOverlay(DownloadEntity download) override
    {
        const QPointer<DesktopPlayback> playback = m_playback;
        if (!playback)
            co_return PlaybackSurfaceRouteOutcome::unavailable;
        auto routing = playback->playOnOverlay(std::move(download));
        co_return co_await std::move(routing);
    }
    void openImageViewer(const DownloadEntity& download, const QList<DownloadEntity>& carousel) override
    {
        if (m_playback)
            m_playback->floatingVideo()->openImageViewer(download, carousel);
    }

private:
    QPointer<DesktopPlayback> m_playback;
};

// The desktop entry and the default handler of the brand's links; the
// files are written off the UI loop.
class UrlSchemeStartupStep final : public StartupStep {
public:
    QString name() const override { return QStringLiteral("url_scheme"); }
    QCoro::Task<> run() override
    {
        // The brand and app values are gathered here, on the calling thread, and the worker gets
        // them ready-made.
        const UriSchemeRegistration registration{BrandConfig::current().applicationId(), AppConstants::appName(),
                                                 BrandConfig::current().uriScheme(), linkHandlerExecutable()};
        // The lambda copies the registration, so the worker shares no data with this coroutine.
        // Awaiting the future leaves the UI loop free and resumes here after the files are
        // written, which is why the log line comes last.
        QFuture<void> writing = QtConcurrent::run([registration] { registerUriScheme(registration); });
        co_await std::move(writing);
        appLogger().debug(QStringLiteral("Linux ") + registration.scheme + QStringLiteral(":// URL scheme registered"));
    }
};

} // namespace

// What the view reads once it has loaded (the entry gate's checks, the steps
// after the first frame), each as it is when read.
struct RootView::LaterReads {
    // Members initialise in the order in which they are declared below, whatever the order of this
    // list; keep the two the same when adding one.
    explicit LaterReads(ProviderContainer& container)
        : host(container, mainWindowHostProvider)
        , tools(container, binaryManagerProvider)
        , setupTelemetry(container, binarySetupTelemetryProvider)
        , settings(container, settingsProvider)
        , extractionHistory(container, extractionHistoryProvider)
        , clipboardRadar(container, clipboardRadarProvider)
        , crashSignals(container, crashSignalsControllerProvider)
        , watchProgress(container, watchProgressServiceProvider)
        , vaultMaintenance(container, vault::vaultStartupMaintenanceProvider)
        , libraryRecovery(container, libraryRecoveryProvider)
        , refreshTools(container.read(toolFactsRefreshProvider))
        , clipboard(container.readShared(clipboardServiceProvider))
        , timers(container.readShared(timerSourceProvider))
        , captureLifecycle(container, captureLifecycleControllerProvider)
        , capturePreferences(container, capturePreferencesNotifierProvider)
        , captureService(container, captureServiceProvider)
    {
    }

    CurrentValue<MainWindowHost> host;
    CurrentValue<BinaryManager> tools;
    CurrentValue<BinarySetupTelemetry> setupTelemetry;
    CurrentValue<SettingsNotifier> settings;
    CurrentValue<ExtractionHistoryNotifier> extractionHistory;
    CurrentValue<ClipboardRadarNotifier> clipboardRadar;
    CurrentValue<CrashSignalsController> crashSignals;
    CurrentValue<WatchProgressService> watchProgress;
    CurrentValue<vault::VaultStartupMaintenance> vaultMaintenance;
    // An async value, not a plain report: recoverLibrary waits for its future before it has counts
    // to log.
    CurrentValue<AsyncValue<LibraryRecoveryReport>> libraryRecovery;
    // This member and the next two are shared pointers taken once at construction. They stay the
    // same objects for as long as LaterReads lives, while the CurrentValue members are asked again
    // at each use.
    std::shared_ptr<ToolFactsRefresh> refreshTools;
    std::shared_ptr<ClipboardService> clipboard;
    std::shared_ptr<TimerSource> timers;
    CurrentValue<CaptureLifecycleController> captureLifecycle;
    CurrentValue<CapturePreferencesNotifier> capturePreferences;
    CurrentValue<CaptureService> captureService;
    // Puts the dialog's parts together at each call, so that the window host in them is the one
    // current when the user asks for support.
    ContactSupportModel::Parts contactSupport()
    {
        return contactSupportParts(clipboard, LinuxDesktopFiles::forSession(timers), host());
    }
};

namespace {

// Runs inside the constructor's initialiser list, so a null factory makes the exception leave the
// constructor and no RootView comes into being.
AppStartupServiceFactory& requiredStartupServices(AppStartupServiceFactory* factory)
{
    if (!factory)
        throw std::invalid_argument("RootView needs its startupServices");
    return *factory;
}

} // namespace

// inputs.options must not be null, as it is dereferenced here, and the profiler and links pointers
// are used later without a test, so they must be set and outlive the view. Nothing visible is
// built yet: the engine, gate, shell and playback come with load, and until then window() and
// snackBar() return null.
RootView::RootView(RootViewInputs inputs)
    : m_options(*inputs.options)
    , m_profiler(inputs.profiler)
    , m_links(inputs.links)
    , m_paths(std::move(inputs.paths))
    , m_intent(std::move(inputs.intent))
    , m_bridgeFailure(std::move(inputs.bridgeFailure))
    , m_supportFolder(std::move(inputs.supportFolder))
    , m_previousSessions(std::move(inputs.previousSessions))
    , m_startupServices(requiredStartupServices(inputs.startupServices))
{
}

RootView::~RootView()
{
    // The start-up service goes first because its ports carry steps that m_desktop added, and
    // m_desktop was created with the engine that is reset next.
    m_startupService.reset();
    // The root view goes before the container whose notifiers it shows.
    m_engine.reset();
}

// Builds the tool setup when the gate first turns to its ToolSetup screen. While m_toolSetup is
// set, further calls return at once, so a screen that comes back does not start a second setup. It
// reads through m_later, and needs the engine and the gate, so load must have created them.
void RootView::showToolSetup()
{
    if (m_toolSetup)
        return;
    BinarySetupNotifier::Options options;
    options.manager = m_later->tools();
    options.telemetry = m_later->setupTelemetry();
    options.timers = m_options.timers;
    options.refreshAvailability = m_later->refreshTools;
    // Passed as a function because the window may be shown, hidden or not there at all by the time
    // it is asked. No window counts as not visible.
    options.windowVisible = [this] {
        QQuickWindow* root = window();
        return root && root->isVisible();
    };
    options.proxySummary = [] { return SharedHttpClient::toolProxy().summary(); };
    // Reads the settings when a report is wanted, so the report shows the settings of that moment
    // and not those from when the setup was created.
    options.installationReport = [this] { return installationReport(m_later->settings()->state()); };
    options.contactSupport = [this](SupportReport report, QString subject) {
        return ContactSupportDialog::show(window(), std::move(report), m_later->contactSupport(), std::nullopt,
                                          std::move(subject));
    };
    m_toolSetup = new BinarySetupNotifier(std::move(options), m_engine.get());
    m_gate->setToolSetup(m_toolSetup);
    // The gate gets the setup and the connection before start is called, so a completed signal
    // sent during start itself would still reach it.
    QObject::connect(m_toolSetup, &BinarySetupNotifier::completed, m_gate, &AppEntryGate::onSetupComplete);
    m_toolSetup->start();
}

// Null in three cases: before load has made the engine, while the engine has no root object yet,
// and when the first root is not a window. value(0) gives null for an empty list, where indexing
// it would be out of range.
QQuickWindow* RootView::window() const
{
    return m_engine ? qobject_cast<QQuickWindow*>(m_engine->rootObjects().value(0)) : nullptr;
}

// m_later is the first thing load creates, so its absence means that there is no host to ask yet.
AppSnackBar* RootView::snackBar() const { return m_later ? m_later->host()->snackBar() : nullptr; }

// Builds everything in order of need and ends with the QML root, which reads the objects as it is
// created. Throws if the root cannot be loaded. Moving a line here needs care: home takes parts
// from m_desktop and m_playback, while the browser and the detail host take parts from m_home.
void RootView::load(ProviderContainer& container)
{
    // Comes before the engine and gate because snackBar(), showMainWindow() and showToolSetup()
    // reach the container's objects through it.
    m_later = std::make_unique<LaterReads>(container);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // The ports hold the engine in a QPointer and can look for its window when they need it, which
    // matters because no window exists at this point.
    m_gate = new AppEntryGate(m_bridgeFailure, rootEntryGatePorts(container, m_engine.get()), *m_profiler,
                              *m_options.timers, m_engine.get());
    // The feature modules are compiled into the executable's resources.
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    MainWindowHost& host = container.read(mainWindowHostProvider);
    // The host learns of the engine now, with no window, since the QML root is still to be loaded.
    // The same call after loading hands over the real window.
    host.attach(m_engine.get(), nullptr);
    // Connected before the gate's checks start in onFirstFrame, so a change to the ToolSetup
    // screen is not missed. The gate is also the context object, which ends the connection, and
    // the use of this view in the lambda, when the gate goes.
    QObject::connect(m_gate, &AppEntryGate::screenChanged, m_gate, [this] {
        if (m_gate->screen() == AppEntryGate::Screen::ToolSetup)
            showToolSetup();
    });
    // This also creates m_desktop and m_playback, which the home services below take parts from.
    createShell(container);
    HomeScreenState::Services homeServices;
    homeServices.desktop = LinuxDesktopFiles::forSession(container.readShared(timerSourceProvider));
    homeServices.selfUpdate = m_desktop->sharedUpdates();
    homeServices.overlays = std::make_shared<DesktopOverlayPlayback>(m_playback);
    homeServices.playerScreens = std::make_shared<DesktopPlayerScreens>(m_playback);
    m_home = new HomeScreenState(container, std::make_unique<const HomeScreenState::Stores>(container),
                                 container.readShared(homeScreenPrompterProvider), std::move(homeServices), m_gate);
    // The shell had to exist before home could be built, so it is given the home state afterwards
    // instead of through its constructor.
    m_shell->setHomeState(m_home);
    m_browser = createBrowser(container);
    m_databaseRecovery = new DatabaseRecoveryPrompt(container.readShared(databaseProvider), m_gate);
    // Screen shortcuts are held while the prompt has a problem to show. When the problem goes back
    // to None, the same connection passes false and lets them go.
    QObject::connect(m_databaseRecovery, &DatabaseRecoveryPrompt::changed, m_desktop, [this] {
        m_desktop->holdScreenShortcuts(m_databaseRecovery->problem() != DatabaseRecoveryPrompt::Problem::None);
    });
    attachCrashSignalHooks(container, m_shell, SessionMarker::instance(), m_options.clock);
    // Kept in a local because it is used twice below: as the QML root's own property and as an
    // argument of the explore destination.
    FollowingDestination* following = createFollowingDestination(container, m_shell, m_gate);
    // Must come before the engine's load: initial properties are applied while the root object is
    // being created, so its first bindings already find these objects. Set afterwards, they would
    // not reach this root. The names have to match the properties that the QML root declares.
    m_engine->setInitialProperties({
        {QStringLiteral("homeState"), QVariant::fromValue(m_home)},
        {QStringLiteral("entryGate"), QVariant::fromValue(m_gate)},
        {QStringLiteral("shellState"), QVariant::fromValue(m_shell)},
        {QStringLiteral("browserState"), QVariant::fromValue(static_cast<QObject*>(m_browser))},
        {QStringLiteral("browserLauncher"), QVariant::fromValue(createBrowserLauncher(container))},
        {QStringLiteral("playback"), QVariant::fromValue(m_playback->floatingVideo())},
        {QStringLiteral("updateOffer"), QVariant::fromValue(new AppUpdateOffer(container.readShared(appUpdateProvider), m_gate))},
        {QStringLiteral("messagesPanel"), QVariant::fromValue(createMessagesPanel(container, m_gate))},
        {QStringLiteral("detailHost"), QVariant::fromValue(createDetailHost(container))},
        {QStringLiteral("support"),
         QVariant::fromValue(createSupportScreen(container, m_home->downloadCommands(), container.readShared(mainWindowHostProvider),
                                                 [this] { return window(); }, m_gate))},
        {QStringLiteral("assistant"),
         QVariant::fromValue(createAssistantScreen(container, container.readShared(mainWindowHostProvider), m_gate))},
        {QStringLiteral("databaseRecovery"), QVariant::fromValue(m_databaseRecovery)},
        {QStringLiteral("library"), QVariant::fromValue(createLibraryScreen(container, std::make_shared<DesktopPlayerScreens>(m_playback), m_gate))},
        {QStringLiteral("following"), QVariant::fromValue(static_cast<QObject*>(following))},
        {QStringLiteral("explore"),
         QVariant::fromValue(static_cast<QObject*>(createExploreDestination(container, m_home, following, m_gate)))},
        {QStringLiteral("studio"),
         QVariant::fromValue(createStudioScreen(container, std::make_shared<DesktopPlayerScreens>(m_playback), m_gate))},
        // The window service presents the window once it has its saved geometry.
        {QStringLiteral("startHidden"), true},
    });
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Korvel/App/KorvelApp.qml")));
    // A QML error does not throw; the engine just leaves its list of root objects empty. A file
    // from the compiled-in resources loads synchronously, so the list can be checked straight
    // after the call.
    if (m_engine->rootObjects().isEmpty())
        throw std::runtime_error("the root view could not be loaded");
    QQuickWindow* root = window();
    host.attach(m_engine.get(), root);
    // The second argument asks for a hidden start. It is true if either side wants it: with
    // startsHidden() false and showWindow false, for example, the result is still true.
    m_desktop->attachWindow(root, m_intent.startsHidden() || !m_options.showWindow);
    m_playback->watchWindow(root);
    m_profiler->mark(QStringLiteral("desktop_shell_ready"));
    // One branch runs, and it calls onFirstFrame once: frameSwapped comes with every presented
    // frame, but the single-shot connection lets just the first through. With threaded rendering
    // that signal is sent from the render thread, and the gate as context object brings the call
    // back to the gate's own thread. The zero timer waits for the event loop, so on a hidden start
    // the deferred work does not run inside load either.
    if (root->isVisible())
        QObject::connect(root, &QQuickWindow::frameSwapped, m_gate, [this] { onFirstFrame(); },
                         Qt::SingleShotConnection);
    else
        // A hidden start presents no frame; the deferred work still runs.
        QTimer::singleShot(0, m_gate, [this] { onFirstFrame(); });
}

BrowserScreenState* RootView::createBrowser(ProviderContainer& container)
{
    BrowserScreenState::Deps deps;
    deps.environment = container.readShared(webViewEnvironmentServiceProvider);
    deps.rules = container.readShared(browserRequestRulesProvider);
    deps.history = container.readShared(browserHistoryServiceProvider);
    deps.bookmarks = container.readShared(browserBookmarkServiceProvider);
    deps.searchEngine = container.readShared(selectedSearchEngineProvider);
    deps.popupBlock = container.readShared(popupBlockEnabledProvider);
    deps.requests = container.readShared(browserNavigationRequestsProvider);
    // Takes m_home as it is now, so this method must run after load has created the home state.
    deps.downloads = std::make_shared<BrowserMediaRoute>(m_home, container.readShared(downloadRefererHolderProvider));
    deps.external = container.readShared(externalBrowserProvider);
    deps.clock = container.readShared(clockProvider);
    deps.breadcrumbs = container.readShared(errorReporterServiceProvider);
    deps.youtubeSnapshots = container.readShared(youtubeWebViewSnapshotServiceProvider);
    deps.pageCatalogs = container.readShared(webViewExtensionDownloadServiceProvider);
    return new BrowserScreenState(std::move(deps), m_gate);
}

// Gives null for each browser experience other than companion. That null still goes to the QML
// root as its browserLauncher property, so the views have to expect it.
QObject* RootView::createBrowserLauncher(ProviderContainer& container)
{
    if (*container.readShared(browserExperienceProvider) != BrowserExperience::companion)
        return nullptr;
    return new browser::KorvelBrowserLauncher(container.readShared(korvelBrowserInstallControllerProvider),
                                              container.readShared(browserPendingChromiumUrlProvider), m_gate);
}

// Creates m_desktop, m_playback and m_shell, in that order. The shell is last because its ports
// take surfaces, updates, tray and window from the other two. The caller uses all three after this
// returns.
void RootView::createShell(ProviderContainer& container)
{
    std::shared_ptr<ShellDownloadWork> downloadWork = downloadWorkFromContainer(container);
    m_desktop = new DesktopIntegration(container,
                                       {m_paths, m_options.clock, m_options.timers, m_options.arguments,
                                        m_options.singleInstance != nullptr},
                                       m_engine.get());
    // Comes before the shell, whose ports include the playback's video surfaces. The playback is
    // in turn given ports that lead to the shell, but those ask the view for it at call time and
    // do nothing while there is none, so the circle does no harm.
    createPlayback(container);
    std::shared_ptr<ShellNotifications> notifications = m_desktop->prepareShellNotifications();
    // The values in braces go in by position and must follow the order of the fields in
    // ShellPorts. The remaining ports are assigned by name below, before the whole is moved into
    // the shell.
    ShellPorts ports{m_desktop->selfUpdate(), m_desktop->updateReadySurfaces(),
                     pausableWorkFromContainer(container), videoSurfacesOf(m_playback),
                     m_desktop->shellWindow(), processEndFromContainer(container),
                     conversionsFromContainer(container), m_desktop->shellTray()};
    ports.notifications = std::move(notifications);
    ports.nativeEngine = nativeEngineFromContainer(container);
    ports.downloadWork = std::move(downloadWork);
    ports.executionRuns = executionRunsFromContainer(container);
    ports.batchSelection = homeBatchSelection(container);
    m_shell = new AppScaffoldState(container, std::make_unique<const AppScaffoldState::Stores>(container),
                                   std::move(ports), m_engine.get());
    m_shell->setStatusBanners(bindShellStatusBanners(container, container.readShared(mainWindowHostProvider)));
    // The end of the desktop session: the session is stamped first, then the
    // shell flushes within its limit and the process ends.
    auto* sessionEnd = new SessionEndSignals(m_shell);
    // The stamp is made synchronously, while the quit runs as a detached coroutine that may not
    // get to its end before the desktop session stops the process. Stamped first, the session has
    // its reason on record either way; a reason of "logout" would be stored as
    // "session_end:logout".
    QObject::connect(sessionEnd, &SessionEndSignals::sessionEnding, m_shell, [this](const QString& reason) {
        appLogger().warning(QStringLiteral("Quit: close requested (Linux ") + reason + QLatin1Char(')'));
        SessionMarker::instance().stampEnded(QStringLiteral("session_end:") + reason);
        detach(m_shell->quitForSessionEnd(), m_shell);
    });
}

// The right panel's download views with their embedded player.
DownloadDetailHost* RootView::createDetailHost(ProviderContainer& container)
{
    // The panel player and the detail host share this one scheduler. The shell, home state and
    // playback are used here without a test, so all three must have been created before.
    const std::shared_ptr<FrameScheduler> frames = shellFrameScheduler(*m_shell);
    return createDownloadDetailHost(
        container, std::make_shared<ListDetailDownloadActions>(m_home->downloadCommands(), m_home->downloadDeletion()),
        panelPlayerDeps(container, *m_playback->floatingVideo(),
                        LinuxDesktopFiles::forSession(container.readShared(timerSourceProvider)), frames),
        frames, std::make_shared<HomeSiteLogin>(container.readShared(homeDialogsProvider)), m_gate);
}

// The floating video, the full player and the picture-in-picture window.
void RootView::createPlayback(ProviderContainer& container)
{
    DesktopPlayback::Options options;
    options.timers = m_options.timers;
    options.players = mpvPlayerFactory();
    options.settings = containerPlayerSettings(container);
    options.window = std::make_shared<RootPlayerWindow>(*this);
    options.follower = std::make_shared<RightPanelPlaybackFollower>(*this);
    options.registry = container.readShared(playerManagerProvider);
    // Dereferences the registry, so it has to follow the line that sets it, and it has to come
    // before the options are moved into the playback.
    pushHardwareDecodeChanges(*container.readShared(hardwareDecodeEnabledProvider), *options.registry, m_options.timers);
    options.session = container.readShared(playbackSurfaceSessionProvider);
    options.videoState = container.readShared(miniVideoPlayerStateProvider);
    options.audioState = container.readShared(miniPlayerStateProvider);
    options.playback = sharedPlaybackValuesOf(container);
    options.displaySleep = std::make_shared<DisplaySleepInhibitor>(QDBusConnection::sessionBus(), AppConstants::appName());
    options.desktop = LinuxDesktopFiles::forSession(container.readShared(timerSourceProvider));
    options.queue = container.readShared(playbackQueueProvider);
    options.progress = container.readShared(watchProgressServiceProvider);
    options.positions = container.readShared(miniPlayerPositionServiceProvider);
    // Both binders fill in the options by reference. They belong before the move below, after
    // which the options no longer hold the values set here.
    bindFullPlayerTools(options, container);
    bindQuickEditTools(options, container);
    m_playback = new DesktopPlayback(std::move(options), m_engine.get());
}

// Goes through m_later, so it must not be called before load. The host is read at each call and
// not kept.
QCoro::Task<> RootView::showMainWindow()
{
    auto showing = m_later->host()->show();
    co_await std::move(showing);
}

// Called once for each load, by the first presented frame or by the hidden start's timer. The two
// checks and the steps are detached: they are started one after another, and this method returns
// without waiting for them to end.
void RootView::onFirstFrame()
{
    m_profiler->mark(QStringLiteral("first_frame_presented"));
    m_profiler->logSummary(QStringLiteral("first_frame"));
    detach(m_gate->checkBinaries(), m_gate);
    detach(m_databaseRecovery->check(), m_databaseRecovery);
    // Logged when both checks have been started, which does not mean that they have finished.
    m_profiler->logSummary(QStringLiteral("post_frame"));
    detach(runStartSteps(postFrameSteps(), m_options.clock), m_gate);
}

// What starts once the first frame is up; each step starts its work and
// returns, so none of them holds up the UI.
std::vector<StartStep> RootView::postFrameSteps()
{
    // The order of the list is the order in which the work starts, not the order in which it ends.
    // Links from the launch arguments may still be in handling, for example, when the phased
    // background begins.
    std::vector<StartStep> steps;
    steps.push_back(viewStep(QStringLiteral("previous_sessions"), &RootView::startPreviousSessionsCheck));
    steps.push_back(viewStep(QStringLiteral("extraction_cache"), &RootView::kickExtractionCache));
    steps.push_back(viewStep(QStringLiteral("clipboard_radar"), &RootView::kickClipboardRadar));
    steps.push_back(viewStep(QStringLiteral("launch_uri"), &RootView::checkLaunchUri));
    steps.push_back(viewStep(QStringLiteral("phased_background"), &RootView::startPhasedBackground));
    steps.push_back(viewStep(QStringLiteral("desktop_integrations"), &RootView::startDesktopIntegrations));
    steps.push_back(viewStep(QStringLiteral("floating_capture"), &RootView::startFloatingCapture));
    return steps;
}

// The view's steps do nothing once the gate, which the view lives beside, is gone.
template <class Result> StartStep RootView::viewStep(QString name, Result (RootView::*work)())
{
    // Result is void for members that start something and return, such as kickClipboardRadar, and
    // a task for members with work to wait for, such as cleanupStaleInbox. The step carries a
    // plain pointer to the view, which cannot tell whether the view still exists; the gate goes
    // when the view is destroyed and so stands in as the sign of life.
    return memberStartStep(std::move(name), this, work, false, m_gate);
}

void RootView::startPreviousSessionsCheck() { detach(evaluatePreviousSessions(), m_gate); }

void RootView::kickExtractionCache()
{
    // The returned notifier is not used. Asking for it is the whole step, and the same goes for
    // the clipboard radar below.
    m_later->extractionHistory();
    m_profiler->mark(QStringLiteral("extraction_cache_kicked"));
}

void RootView::kickClipboardRadar()
{
    m_later->clipboardRadar();
    m_profiler->mark(QStringLiteral("clipboard_radar_kicked"));
}

void RootView::checkLaunchUri()
{
    // The handling goes on by itself after detach, so the mark below says that it was started, not
    // that a link has been opened.
    detach(m_links->handler().handleLaunchArguments(m_options.arguments), m_gate);
    m_profiler->mark(QStringLiteral("launch_uri_checked"));
}

void RootView::startPhasedBackground() { detach(runPhasedBackgroundStartup(), m_gate); }

void RootView::startFloatingCapture()
{
    // The four objects are read from the container here, after the first frame, and not when the
    // view is loaded.
    bootFloatingCapture({m_later->host(), m_later->captureLifecycle(), m_later->capturePreferences(),
                         m_later->captureService()},
                        m_gate);
    m_profiler->mark(QStringLiteral("floating_capture_booted"));
}

void RootView::startDesktopIntegrations()
{
    m_desktop->startAfterFirstFrame(m_shell);
    m_profiler->mark(QStringLiteral("desktop_integrations_ready"));
}

QCoro::Task<> RootView::evaluatePreviousSessions()
{
    // The task is detached and has no caller to take an exception, so a failure ends here as a
    // warning and the start goes on.
    try {
        const auto support = m_supportFolder;
        // Kept in a local across the wait, so the controller that began the evaluation stays alive
        // until it is done, even if the container has moved on to another.
        auto controller = m_later->crashSignals();
        // With readSystemJournal off, the finder is given a default-made query in place of the one
        // that reads the system journal.
        auto finder = std::make_shared<LinuxCrashProofFinder>(
            support.value_or(QString()),
            m_options.readSystemJournal ? LinuxCrashProofFinder::systemJournal() : LinuxCrashProofFinder::JournalQuery());
        auto evaluating = controller->evaluateLaunch(finder, &SessionMarker::instance(), m_previousSessions);
        co_await std::move(evaluating);
    } catch (...) {
        appLogger().warning(QStringLiteral("Previous session evaluation failed: ") + errorText(std::current_exception()));
    }
}

// Runs its five steps in list order and then records the background start as done. The first step
// just detaches the backend chain, so m_backgroundDone does not say that the start-up service or
// the vault is ready; those have marks of their own.
QCoro::Task<> RootView::runPhasedBackgroundStartup()
{
    std::vector<StartStep> steps;
    // The backend start-up runs on its own; the vault waits for it.
    steps.push_back(viewStep(QStringLiteral("backend_phase"), &RootView::startBackendPhase));
    // Leftovers of tool runs that a crash interrupted; nothing waits for them.
    steps.push_back(viewStep(QStringLiteral("temp_sweeps"), &RootView::sweepToolLeftovers));
    // From here on the steps do their work inside the chain, where the two before them only start
    // something. A slow cleanup therefore holds back the prune and the library recovery, but not
    // the UI, as the waiting is done by suspending.
    steps.push_back(viewStep(QStringLiteral("stale_inbox_cleanup"), &RootView::cleanupStaleInbox));
    steps.push_back(viewStep(QStringLiteral("watch_progress_prune"), &RootView::pruneWatchProgress));
    steps.push_back(viewStep(QStringLiteral("library_recovery"), &RootView::recoverLibrary));
    // The view may be destroyed while the steps run. This local copy lives in the coroutine and
    // stays readable after that, so it has to be tested after the wait and before a member such as
    // m_profiler or m_backgroundDone is touched.
    QPointer<AppEntryGate> alive(m_gate);
    auto running = runStartSteps(std::move(steps), m_options.clock);
    co_await std::move(running);
    if (!alive)
        co_return;
    m_profiler->mark(QStringLiteral("user_files_checked"));
    m_profiler->logSummary(QStringLiteral("background"), true);
    m_backgroundDone = true;
}

// Companion requests and answers left for more than 15 minutes; start-up
// goes on whatever the cleanup meets.
QCoro::Task<> RootView::cleanupStaleInbox()
{
    // The inbox folders are derived from the support folder, so without one there is nothing to
    // look through.
    if (!m_supportFolder)
        co_return;
    const QString prefix = browser::DownloadInboxClaimStore::logPrefixFor(BrandConfig::current().id());
    for (const QString& folder : browser::DownloadInboxClaimStore::candidateDirectories(*m_supportFolder)) {
        // The store lives for one turn of the loop. Its cleanup is awaited within the same turn,
        // so the store is still there for as long as the task runs; detaching the task would leave
        // it with a destroyed store. It also means that the folders are cleaned one after another.
        const browser::DownloadInboxClaimStore store(folder, prefix, QCoreApplication::applicationPid());
        auto cleaning = store.cleanupStale(m_options.clock->now());
        co_await std::move(cleaning);
    }
}

// Returns as soon as the chain is started, which lets the phased steps go on while the backend is
// still starting.
void RootView::startBackendPhase() { detach(runStartSteps(backendSteps(), m_options.clock), m_gate); }

void RootView::sweepToolLeftovers()
{
    const QString temporary = m_paths->temporaryDirectory();
    // No guard object is given to either sweep. They are static calls that get a path and nothing
    // of the view, so they need not stop when the view goes.
    detach(StaleCredentialTempSweeper::run(temporary), nullptr);
    detach(StaleCredentialTempSweeper::runScratch(temporary), nullptr);
}

// Resume points of the earlier form are dated now before the prune runs.
void RootView::pruneWatchProgress()
{
    // A failure is logged and not passed on to the step chain, and the library recovery comes next
    // in the list.
    try {
        const std::shared_ptr<WatchProgressService> progress = m_later->watchProgress();
        // The upgrade has to come first. An entry of the earlier form gets the current time as its
        // date and so is not old when the prune looks at it; the other way round, the prune would
        // meet it before it had that date.
        progress->upgradeLegacyEntries();
        progress->pruneOldEntries();
    } catch (...) {
        appLogger().error(QStringLiteral("Watch progress prune failed"), LogError(std::current_exception()));
    }
}

// The library changes a crash interrupted; only a confirmed Library Root has any.
QCoro::Task<> RootView::recoverLibrary()
{
    // The shared pointer is held across the wait, so the async value whose future is awaited is
    // not released meanwhile. After the wait nothing of the view is used, just the report and the
    // global logger, so this coroutine needs no test of the gate.
    const std::shared_ptr<AsyncValue<LibraryRecoveryReport>> recovery = m_later->libraryRecovery();
    auto waiting = recovery->future();
    const LibraryRecoveryReport report = co_await std::move(waiting);
    // A report equal to a default-made one says that there was nothing to do, and it leaves no log
    // line. Another one does: 2 recovered, 0 discarded and 1 unresolved is logged with exactly
    // those three numbers.
    if (report == LibraryRecoveryReport{})
        co_return;
    appLogger().info(QStringLiteral("Library recovery: %1 recovered, %2 discarded, %3 unresolved")
                         .arg(report.recovered)
                         .arg(report.discarded)
                         .arg(report.unresolved));
}

// The start-up service, then the vault's maintenance, which waits for it.
std::vector<StartStep> RootView::backendSteps()
{
    // The first step returns when initialisation has ended, well or badly, because it catches its
    // own failures. The vault step is therefore reached after a failed start-up too.
    std::vector<StartStep> steps;
    steps.push_back(viewStep(QStringLiteral("startup_service"), &RootView::runStartupService));
    steps.push_back(viewStep(QStringLiteral("vault_maintenance"), &RootView::maintainVault));
    return steps;
}

QCoro::Task<> RootView::runStartupService()
{
    // Initialisation can outlast the view, so the gate is watched through a local that the
    // coroutine owns, to be tested before the profiler is used.
    QPointer<AppEntryGate> alive(m_gate);
    try {
        AppStartupPorts ports;
        ports.supportFolder = m_supportFolder;
        // The desktop entry is a desktop session's own; tests have none.
        if (m_options.singleInstance)
            ports.desktop.local.push_back(std::make_shared<UrlSchemeStartupStep>());
        // Has to come before the ports are moved into the factory, since steps added later would
        // not reach the service.
        m_desktop->addStartupSteps(ports.desktop);
        // Kept in a member and not in a local, because the destructor must be able to end the
        // service before the engine and the desktop integration go.
        m_startupService = m_startupServices.create(std::move(ports));
        auto initializing = m_startupService->initialize();
        co_await std::move(initializing);
        // The profiler is reached through the view, so the mark depends on the gate still being
        // there. The warning in the catch goes to the global logger and is written in either case.
        if (alive)
            m_profiler->mark(QStringLiteral("backend_startup_ready"));
    } catch (...) {
        appLogger().warning(QStringLiteral("Backend startup failed: ") + errorText(std::current_exception()));
        if (alive)
            m_profiler->mark(QStringLiteral("backend_startup_failed"));
    }
}

// The vault state waits for the same run and reports a failure as locked.
QCoro::Task<> RootView::maintainVault()
{
    // Watches the gate across the wait, as in runStartupService; m_later is read before the wait,
    // while the view is still there.
    QPointer<AppEntryGate> alive(m_gate);
    try {
        auto maintaining = m_later->vaultMaintenance()->completion();
        co_await std::move(maintaining);
        if (alive)
            m_profiler->mark(QStringLiteral("vault_startup_maintenance_done"));
    } catch (...) {
        // Logs the failure's code where the start-up service's catch logs the error text. No mark
        // is made on this path, so a profile without vault_startup_maintenance_done can mean that
        // the maintenance failed, is still running, or ended after the gate was gone.
        appLogger().warning(QStringLiteral("Vault startup maintenance failed: ") +
                            vault::VaultStartupMaintenance::failureCode(std::current_exception()));
    }
}

} // namespace korvel
