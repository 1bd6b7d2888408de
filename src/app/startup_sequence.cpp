#include "app/startup_sequence.h"

#include "app/app_entry_gate.h"
#include "app/browser_request_binding.h"
#include "features/vault/download_binding/download_vault_binding.h"
#include "app/in_app_browser_cookies_binding.h"
#include "app/app_startup_service.h"
#include "app/execution_steps_binding.h"
#include "app/following_binding.h"
#include "app/app_link_intake.h"
#include "core/services/uri_scheme/pending_website_download_deep_link.h"
#include "features/playlists/domain/playlist_sheet_open_count.h"
#include "features/playlists/presentation/youtube_playlist_providers.h"
#include "app/desktop_integration.h"
#include "core/platform/desktop/single_instance.h"
#include "core/platform/hard_exit.h"
#include "core/platform/desktop/uri_scheme_registration.h"
#include "app/app_update_offer.h"
#include "app/app_provider_observer.h"
#include "core/config/app_constants.h"
#include "core/config/brand_config.h"
#include "core/config/build_info.h"
#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_lookups.h"
#include "core/l10n/translation_service_provider.h"
#include "core/logging/app_logger.h"
#include "core/providers/app/app_providers.h"
#include "core/services/session/session_marker.h"
#include "core/logging/pii_scrubber.h"
#include "core/services/diagnostics/backend_error_reporter.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/services/diagnostics/crash_proof_finder.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/services/diagnostics/diagnostics_providers.h"
#include "core/services/diagnostics/engine_panic_recovery.h"
#include "core/services/diagnostics/native_crash_handler.h"
#include "core/services/startup/child_window_arguments.h"
#include "core/storage/windows_data_root.h"
#include "core/utils/console_line.h"
#include "core/database/sqlite_fault_signal.h"
#include "core/utils/files/stale_temp_sweeper.h"
#include "core/binaries/binary_manager.h"
#include "core/binaries/binary_setup_telemetry.h"
#include "features/conversion/data/conversion_providers.h"
#include "features/conversion/data/conversion_queue_notifier.h"
#include "features/conversion/domain/conversion_job.h"
#include "features/download_detail/presentation/download_detail_binding.h"
#include "features/download_detail/presentation/download_detail_host.h"
#include "features/tool_setup/presentation/binary_setup_notifier.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/binaries/tool_providers.h"
#include "core/update/ytdlp_update_watch_provider.h"
#include "features/settings/data/startup_migrations.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/source_browse/presentation/picker/source_picker_host.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/url_intake_providers.h"
#include "features/home/presentation/download_history_handoff.h"
#include "features/home/presentation/download_history_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/presentation/settings_proxy_snapshot.h"
#include "app/preference_credential_preferences.h"
#include "core/network/backend_providers.h"
#include "core/network/shared_http_client.h"
#include "core/network/tool_proxy.h"
#include "core/services/secret_storage/secret_file_store.h"
#include "core/services/secret_storage/secure_credential_store.h"
#include "core/services/providers/application_service_providers.h"
#include "features/downloads/data/media_output/h264_hardware_encoder.h"
#include "features/downloads/data/media_output/media_output_providers.h"
#include "features/downloads/data/ytdlp/ytdlp_data_source.h"
#include "features/downloads/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/downloads/data/download_store/download_repository_impl.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/settings/data/policy_telemetry_consent.h"
#include "features/settings/data/telemetry_consent_store.h"
#include "features/settings/domain/telemetry_policy.h"
#include "core/services/startup/startup_service.h"
#include "features/support/presentation/contact_support_dialog.h"
#include "features/support/domain/support_report.h"
#include "features/settings/data/sealed_secret_store.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/data/settings_local_datasource.h"
#include "features/media_types/media_preferences.h"
#include "features/settings/domain/settings_state.h"
#include "features/settings/domain/settings_texts.h"
#include "features/settings/presentation/settings_notifier.h"
#include "core/utils/async/detach.h"
#include "app/database_recovery_prompt.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/services/analytics/analytics_service.h"
#include "core/platform/session_end_signals.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "features/shell/presentation/shell_download_bindings.h"
#include "features/shell/presentation/shell_status_banners_binding.h"
#include "features/shell/presentation/live_downloads_query.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/ui/app_snack_bar.h"
#include "features/crash_signals/presentation/crash_signal_hooks.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "features/home/presentation/home_execution_runner.h"
#include "features/home/presentation/home_screen_state.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/url_intake_providers.h"
#include "features/library/presentation/library_providers.h"
#include "features/command_bar/presentation/library_root_prompter.h"
#include "core/ui/app_file_picker_provider.h"
#include "features/support/presentation/messages_panel_model.h"
#include "core/auth/native_cookie_extractor.h"
#include "core/auth/site_domains.h"
#include "core/services/web_view/web_view_environment_service.h"
#include "core/services/web_view/web_view_providers.h"
#include "features/site_sign_in/presentation/platform_login_dialog.h"

#include <algorithm>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QtConcurrent/QtConcurrentRun>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>
#include <mpv/client.h>
#include "features/player/data/mpv_player.h"
#include "features/player/data/mini_player_position_service.h"
#include "features/playback_state/watch_progress_service.h"
#include "features/player/presentation/desktop_playback.h"
#include "features/playback_state/playback_queue_notifier.h"
#include "features/playback_state/playback_surface_session.h"
#include "features/playback_state/hardware_decode.h"
#include "features/playback_state/player_manager.h"
#include "core/platform/desktop/display_sleep_inhibitor.h"
#include "features/player/presentation/floating_video_host.h"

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
Q_IMPORT_QML_PLUGIN(Korvel_DownloadDetailPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_IncidentsPlugin)

namespace korvel {

namespace {

// Work the shell counts as a running conversion: every job not yet ended.
bool conversionStillUnfinished(ConversionStatus status)
{
    return status != ConversionStatus::completed && status != ConversionStatus::failed
        && status != ConversionStatus::cancelled;
}

// The toasts of the window, once its QML engine exists.
AppSnackBar* windowSnackBar(QQmlEngine* engine)
{
    if (!engine)
        return nullptr;
    const int type = qmlTypeId("Korvel.Ui.Core", 1, 0, "AppSnackBar");
    return type < 0 ? nullptr : engine->singletonInstance<AppSnackBar*>(type);
}

QCoro::Task<> synchronizeDownloadHistoryWith(std::shared_ptr<DownloadHistoryHandoffService> handoff)
{
    auto syncing = handoff->synchronize();
    co_await std::move(syncing);
}

// Where the tools go when there is no support folder: a folder made for this
// run inside this user's private temporary folder, else the session's runtime
// folder (0700). The shared temporary folder is never used: another user could
// take a name there first and choose the programs we run.
QString privateToolsFallbackFolder(const PathService& paths)
{
    QString parent;
    try {
        parent = paths.temporaryDirectory();
    } catch (...) {
        parent = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    QTemporaryDir folder(QDir(parent).filePath(QStringLiteral("korvel-tools-XXXXXX")));
    folder.setAutoRemove(false);
    return folder.path();
}

// The reporter of the main window: it follows the crash-report consent and
// queues reports in the process's outbox until the backend is wired.
std::shared_ptr<BackendErrorReporter> makeBackendErrorReporter(const std::shared_ptr<TelemetryConsent>& consent)
{
    auto reporter = std::make_shared<BackendErrorReporter>(BackendErrorReporter::Options{
        std::make_shared<SystemClock>(), &CrashOutbox::instance(),
        [] { return appLogger().getRecentLogs([](const QString& text) { return scrubString(text); }, 100); }});
    reporter->setEnabled(consent->crashReportsEnabled());
    const std::weak_ptr<BackendErrorReporter> weakReporter = reporter;
    const std::weak_ptr<TelemetryConsent> weakConsent = consent;
    consent->addListener([weakReporter, weakConsent] {
        const auto target = weakReporter.lock();
        const auto policy = weakConsent.lock();
        if (target && policy)
            target->setEnabled(policy->crashReportsEnabled());
    });
    return reporter;
}

// What a support report tells about this installation and its settings.
SupportReport installationReport(const SettingsState& settings)
{
    SupportReport report;
    report.appVersion = AppConstants::version();
    report.operatingSystem = supportOperatingSystem();
    report.language = supportLanguage(QLocale());
    report.engine = toString(settings.downloadEngine);
    report.parallelDownloads = settings.maxConcurrentDownloads;
    return report;
}

// The site sign-in over the window; a completed sign-in runs `signedIn`.
QCoro::Task<bool> openSiteSignIn(QPointer<QQuickWindow> window, PlatformLoginDialogOptions options, QString platform,
                                 QString loginUrl, bool explainFirst, std::function<void()> signedIn)
{
    if (!window)
        co_return false;
    auto showing = showPlatformLoginDialog(window, std::move(platform), std::move(loginUrl), explainFirst,
                                           std::move(options));
    const bool done = co_await std::move(showing);
    if (done && signedIn)
        signedIn();
    co_return done;
}

// Session-end stamps live in a private folder of this user, never in the
// shared temporary folder where another user could plant or read them.
QString sessionStampFolder(const QString& supportFolder)
{
    const QString folder = QDir(supportFolder).filePath(QStringLiteral("session_stamps"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// Ends the process at once, skipping every other clean-up.
[[noreturn]] void hardExitProcess() { hardExit(0); }

// A source picker the home flows asked for, over the main window.
QCoro::Task<> openHomeSourcePicker(ProviderContainer& container, QPointer<QObject> view,
                                   HomeScreenPrompter::SourcePickerRequest request,
                                   std::weak_ptr<HomeScreenPrompter> prompter)
{
    using Surface = HomeScreenPrompter::SourcePickerRequest::Surface;
    SourcePickerModel::Opening opening;
    opening.input = request.url;
    opening.surface = request.surface == Surface::channel  ? SourcePickerSurface::channel
                      : request.surface == Surface::author ? SourcePickerSurface::author
                                                           : SourcePickerSurface::search;
    opening.initialResult = std::move(request.initialResult);
    opening.initialTikTokOptions = std::move(request.profile);
    const std::shared_ptr<HomeDownloadController> home = container.readShared(homeDownloadControllerProvider);
    const std::weak_ptr<HomeDownloadController> weakHome = home;
    SourcePickerHost host;
    host.factory = [weakHome]() -> QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> {
        const std::shared_ptr<HomeDownloadController> live = weakHome.lock();
        if (!live)
            co_return std::shared_ptr<SourceProbeCoordinatorFactory>();
        auto reading = live->readSourceProbeFactory();
        co_return co_await std::move(reading);
    };
    host.invalidateFactory = [weakHome] {
        if (const std::shared_ptr<HomeDownloadController> live = weakHome.lock())
            live->invalidateSourceProbeFactory();
    };
    host.signIn = [prompter](VideoPlatform platform, QString loginUrl) -> QCoro::Task<bool> {
        const std::shared_ptr<HomeScreenPrompter> live = prompter.lock();
        if (!live)
            co_return false;
        auto signingIn = live->showPlatformLoginDialog(platform, std::move(loginUrl), false);
        co_return co_await std::move(signingIn);
    };
    auto showing =
        runSourcePicker(container, std::move(view), std::move(opening), std::move(request.accept), std::move(host));
    co_await std::move(showing);
}

} // namespace

StartupSequence::StartupSequence(ProcessEntryOptions options)
    : m_options(std::move(options))
    , m_profiler(std::make_unique<StartupProfiler>(m_options.clock))
    , m_intent(AppLaunchIntent::parse(m_options.arguments))
{
    createLinkIntake();
}

StartupSequence::~StartupSequence()
{
    m_startupService.reset();
    // The root view goes before the container whose notifiers it shows.
    m_engine.reset();
    if (AppLocalizations::service() == m_translations) {
        setSettingsTranslationLookup({});
        AppLocalizations::install(nullptr);
    }
    if (m_container)
        m_container->dispose();
}

QString StartupSequence::engineLibraryName() { return QStringLiteral("libkorvel_native.so"); }

QCoro::Task<> StartupSequence::run()
{
    const bool child = isDesktopMultiWindowEngine(m_options.arguments);
    m_profiler->reset(child ? QStringLiteral("child_engine") : QStringLiteral("cold_start"));
    m_profiler->mark(QStringLiteral("binding_ready"));
    installBrandAndDataRoot();
    if (child)
        co_await runChildWindow();
    else
        co_await runMainWindow();
}

void StartupSequence::installBrandAndDataRoot()
{
    BrandConfig::init();
    m_profiler->mark(QStringLiteral("brand_ready"));
    const BrandConfig& brand = BrandConfig::current();
    const auto install = installWindowsDataRootSafely(brand, m_options.knownFolders);
    m_paths = install ? install->paths : std::shared_ptr<PathService>(std::make_shared<PlatformPathService>());
    auto paths = m_paths;
    configureAppLogger(brand.id(), [paths] { return paths->applicationSupportDirectory(); }, m_options.clock);
}

QCoro::Task<> StartupSequence::runChildWindow()
{
    const auto controller = childWindowControllerFrom(m_options.arguments);
    try {
        const auto arguments = parseChildWindowArguments(controller->argumentText);
        const QString type = arguments ? jsonString((*arguments).value("windowType", Json())) : QString();
        if (type == QLatin1String("floating_capture") || type == QLatin1String("picture_in_picture")) {
            const auto entry = m_options.childWindows.find(type);
            if (entry == m_options.childWindows.end())
                throw std::runtime_error("no entry is available for " + type.toStdString());
            co_await entry->second(*arguments);
            co_return;
        }
        // Arguments that select nothing leave this process without a window.
        consoleLine(QStringLiteral("[MultiWindow] Unknown child arguments: ") + controller->argumentText);
    } catch (...) {
        consoleLine(QStringLiteral("[MultiWindow] Child bootstrap failed: ") + errorText(std::current_exception())
                    + QLatin1Char('\n') + currentStackTrace().join(QLatin1Char('\n')));
    }
}

std::optional<QString> StartupSequence::signalsDirectory()
{
    try {
        return m_paths->applicationSupportDirectory();
    } catch (...) {
        consoleLine(QStringLiteral("Session marker unavailable (non-critical): ") + errorText(std::current_exception()));
        return std::nullopt;
    }
}

void StartupSequence::startSessionMarker(const QString& supportFolder)
{
    SessionMarker& marker = SessionMarker::instance();
    m_previousSessions = marker.start(AppConstants::version(), AppConstants::buildNumber(), supportFolder,
                                      sessionStampFolder(supportFolder), BrandConfig::current().applicationId());
    marker.startHeartbeat();
    SqliteFaultSignal::instance().startSession(m_previousSessions.isEmpty());
    if (!installNativeCrashHandler(supportFolder))
        appLogger().warning(QStringLiteral("The crash handler could not be installed"));
    if (const auto boot = SessionMarker::systemBootTime(SystemClock()))
        marker.setBootTime(*boot);
}

QCoro::Task<> StartupSequence::runMainWindow()
{
    co_await AppConstants::init();
    m_profiler->mark(QStringLiteral("app_constants_ready"));

    const auto support = signalsDirectory();
    if (support)
        startSessionMarker(*support);
    co_await openPreferences(support);
    // The consents as the user left them, before anything may report.
    TelemetryConsentStore consents(m_preferences);
    auto loadingConsents = consents.loadPolicy();
    m_telemetryPolicy = co_await std::move(loadingConsents);
    followCrashReportConsent();

    appLogger().info(AppConstants::appName() + QStringLiteral(" starting..."));
    // Old logs go in the background; nothing waits for it.
    appLogger().cleanOldLogs();
    co_await initLocalization();
    m_profiler->mark(QStringLiteral("bootstrap_io_ready"));

    QString cacheFolder;
    try {
        cacheFolder = m_paths->applicationCacheDirectory();
    } catch (...) {
    }
    co_await runStartupMigrations(m_preferences, cacheFolder, [this](const QString& mark) { m_profiler->mark(mark); });

    initPlayerLibrary();

    co_await initEngineBridge();
    m_profiler->mark(QStringLiteral("critical_boot_ready"));

    createContainer(support);
    // Reads drop expired contexts too, so nothing waits on the purge.
    detach(purgeExpiredBrowserSecrets(*m_container), nullptr);
    try {
        // The saved application proxy goes to the tools client and its route.
        SharedHttpClient::useAppProxy(m_container->read(settingsLocalDatasourceProvider).getProxyUrl());
    } catch (...) {
        appLogger().warning(QStringLiteral("The saved proxy could not be applied"), LogError(std::current_exception()));
    }
    loadRootView();
    m_links->handler().initialize();
    m_profiler->mark(QStringLiteral("run_app_dispatched"));
}

QCoro::Task<> StartupSequence::openPreferences(std::optional<QString> supportFolder)
{
    try {
        if (!supportFolder)
            throw std::runtime_error("no support folder");
        m_preferences = co_await PreferenceStore::openInFolder(*supportFolder);
        co_return;
    } catch (...) {
        appLogger().error(QStringLiteral("Preferences could not be opened; settings of this run will not be kept"),
                          LogError(std::current_exception()));
    }
    m_preferences = co_await PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>());
}

void StartupSequence::createContainer(const std::optional<QString>& supportFolder)
{
    m_observer = std::make_unique<AppProviderObserver>();
    std::vector<ProviderOverride> overrides;
    overrides.push_back(nativeBridgeFailureProvider.overrideWithValue(
        m_bridgeFailure ? std::optional<NativeBridgeFailure>(NativeBridgeFailure{*m_bridgeFailure}) : std::nullopt));
    overrides.push_back(pathServiceProvider.overrideWithShared(m_paths));
    overrides.push_back(clockProvider.overrideWithShared(std::const_pointer_cast<Clock>(m_options.clock)));
    overrides.push_back(timerSourceProvider.overrideWithShared(m_options.timers));
    overrides.push_back(sharedPreferencesProvider.overrideWithShared(m_preferences));
    overrides.push_back(telemetryPolicyProvider.overrideWithShared(m_telemetryPolicy));
    for (ProviderOverride& backend : appBackendOverrides(m_options.backend))
        overrides.push_back(std::move(backend));
    for (ProviderOverride& support : appSupportOverrides(
             {[this] { return m_desktop ? m_desktop->notifications() : nullptr; }, [this] { return showMainWindow(); }}))
        overrides.push_back(std::move(support));
    overrides.push_back(followingDesktopOverride([this] { return m_desktop ? m_desktop->notifications() : nullptr; },
                                                 [this] { return showMainWindow(); }));
    overrides.push_back(downloadInternetReachabilityOverride());
    overrides.push_back(subtitlesSkippedReporterOverride());
    for (ProviderOverride& vault : browserVaultOverrides())
        overrides.push_back(std::move(vault));
    for (ProviderOverride& vault : downloadVaultOverrides())
        overrides.push_back(std::move(vault));
    overrides.push_back(inAppBrowserCookiesOverride());
    overrides.push_back(cookieSnapshotForUrlOverride());
    overrides.push_back(executionStepsOverride([this] { return m_home; }));
    overrides.push_back(appProxyApplierProvider.overrideWithValue(
        [](const std::optional<QString>& proxyUrl) { SharedHttpClient::useAppProxy(proxyUrl); }));
    const QString toolsFolder = supportFolder ? *supportFolder : privateToolsFallbackFolder(*m_paths);
    auto clock = m_options.clock;
    auto timers = m_options.timers;
    std::weak_ptr<PreferenceStore> preferences = m_preferences;
    overrides.push_back(toolsEnvironmentProvider.overrideWith([toolsFolder, clock, timers, preferences](ProviderRef&) {
        ToolsEnvironment environment = ToolsEnvironment::standard(toolsFolder);
        environment.clock = clock;
        environment.timers = timers;
        environment.autoUpdateYtdlp = [preferences] {
            const auto store = preferences.lock();
            if (!store)
                throw std::runtime_error("the preference store is closed");
            return store->getBool(Settings::autoUpdateYtdlp).value_or(true);
        };
        return environment;
    }));
    // Secrets are sealed under the support folder's "secrets"; settings and the
    // backend client share the one credential store.
    auto credentials = std::make_shared<SecureCredentialStore>(
        std::make_shared<PreferenceCredentialPreferences>(m_preferences),
        SecretFileStore::forCurrentUser(m_paths, BrandConfig::current().applicationId(), {}));
    overrides.push_back(settingsSecretStoreProvider.overrideWith(
        [credentials](ProviderRef&) { return std::shared_ptr<SecretStore>(std::make_shared<SealedSecretStore>(credentials)); }));
    overrides.push_back(secureCredentialStoreProvider.overrideWith(
        [credentials](ProviderRef&) { return std::shared_ptr<CredentialStore>(credentials); }));
    overrides.push_back(translationServiceProvider.overrideWithShared(m_translations));
    // The home flows' toasts go to the window's snack bar.
    overrides.push_back(homeScreenPrompterProvider.overrideWith([this](ProviderRef&) {
        auto snackBar = [this] { return windowSnackBar(m_engine.get()); };
        auto prompter =
            std::make_shared<HomeScreenPrompter>(snackBar, &HomeScreenPrompter::applicationClipboardText);
        prompter->setLoginDialogOpener([this, snackBar](QString platform, QString loginUrl, bool explainFirst) {
            PlatformLoginDialogOptions options;
            options.environment = m_container->readShared(webViewEnvironmentServiceProvider);
            const std::shared_ptr<NativeCookieExtractor> extractor = m_container->readShared(nativeCookieExtractorProvider);
            options.services.readCookies = [extractor](QString domain) {
                return extractor->getCookiesForDomain(std::move(domain));
            };
            options.services.pages = SignInPages(extractor->domains());
            options.services.timers = m_options.timers;
            options.services.clock = m_options.clock;
            options.services.toast = [snackBar](bool warning, QString text) {
                if (AppSnackBar* bar = snackBar())
                    bar->show(warning ? AppSnackBar::Warning : AppSnackBar::Success, text);
            };
            // The sites' sign-in overview reads the store again.
            auto signedIn = [this] { m_container->invalidate(allPlatformCookiesProvider); };
            return openSiteSignIn(m_engine ? rootWindow() : nullptr, std::move(options), std::move(platform),
                                  std::move(loginUrl), explainFirst, std::move(signedIn));
        });
        const std::weak_ptr<HomeScreenPrompter> weakPrompter = prompter;
        prompter->setPlaylistSheetOpener(
            [this, weakPrompter](QString url, bool deferPrimaryAnalysis, HomeDownloadPrompter::PlaylistAccept accept) {
                YouTubePlaylistSheetHost host;
                host.accept = std::move(accept);
                host.signIn = [weakPrompter] { return HomeScreenPrompter::signInToYouTube(weakPrompter); };
                return runYouTubePlaylistSheet(*m_container, m_engine ? rootWindow() : nullptr, std::move(url),
                                               deferPrimaryAnalysis, std::move(host));
            });
        prompter->setSourcePickerOpener([this, weakPrompter](HomeScreenPrompter::SourcePickerRequest request) {
            return openHomeSourcePicker(*m_container, m_engine ? rootWindow() : nullptr, std::move(request),
                                        weakPrompter);
        });
        return prompter;
    }));
    overrides.push_back(homeDownloadPrompterProvider.overrideWith([](ProviderRef& ref) {
        return std::shared_ptr<HomeDownloadPrompter>(ref.readShared(homeScreenPrompterProvider));
    }));
    overrides.push_back(downloadHistoryHandoffProvider.overrideWith([](ProviderRef& ref) {
        ProviderContainer& container = ref.container();
        auto handoff = std::make_shared<DownloadHistoryHandoffService>(
            ref.readShared(filterProvider), [&container] { return container.readShared(downloadHistoryControllerProvider); },
            BrandConfig::current().brand());
        return std::make_shared<DownloadHistoryHandoff>([handoff] { return synchronizeDownloadHistoryWith(handoff); });
    }));
    // The Library Root questions are asked over the main window.
    overrides.push_back(libraryRootPrompterProvider.overrideWith([this](ProviderRef& ref) {
        QmlLibraryRootPrompter::Deps deps;
        deps.view = [this]() -> QPointer<QObject> { return m_engine ? rootWindow() : nullptr; };
        deps.files = ref.readShared(appFilePickerProvider);
        deps.showMessage = [this](const QString& text) {
            if (AppSnackBar* bar = windowSnackBar(m_engine.get()))
                bar->show(AppSnackBar::Warning, text);
        };
        return std::shared_ptr<LibraryRootPrompter>(std::make_shared<QmlLibraryRootPrompter>(std::move(deps)));
    }));
    overrides.push_back(errorReporterServiceProvider.overrideWith([](ProviderRef& ref) {
        return std::shared_ptr<ErrorReporterService>(makeBackendErrorReporter(ref.readShared(telemetryConsentProvider)));
    }));
    overrides.push_back(telemetryConsentProvider.overrideWith([](ProviderRef& ref) {
        return std::shared_ptr<TelemetryConsent>(
            std::make_shared<PolicyTelemetryConsent>(ref.watchShared(telemetryPolicyProvider)));
    }));
    overrides.push_back(engineKillSwitchHoldersProvider.overrideWith([](ProviderRef& ref) {
        EngineKillSwitches::Holders holders = coreKillSwitchHolders(ref);
        std::weak_ptr<H264HardwareEncoder> encoder = ref.watchShared(h264HardwareEncoderProvider);
        holders.gpuEncodeOff = [encoder](bool on) {
            if (const auto held = encoder.lock())
                held->applySwitch(on);
        };
        return holders;
    }));
    m_container = std::make_unique<ProviderContainer>(std::move(overrides), m_observer.get());
    try {
        // Crash reports wait here until the backend is wired, and only with consent.
        const std::weak_ptr<TelemetryConsent> consent = m_container->readShared(telemetryConsentProvider);
        if (supportFolder)
            CrashOutbox::instance().configure(QDir(*supportFolder).filePath(QStringLiteral("pending_crashes")),
                                              [consent] {
                                                  const auto policy = consent.lock();
                                                  return policy && policy->crashReportsEnabled();
                                              });
    } catch (...) {
        appLogger().warning(QStringLiteral("Crash reports will not be queued: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<> StartupSequence::initLocalization()
{
    // Made before the container, which is handed this one service.
    m_translations = std::make_shared<l10n::TranslationService>(
        l10n::translationFolderReader(l10n::bundledTranslationsFolder()), m_preferences);
    AppLocalizations::install(m_translations);
    setSettingsTranslationLookup(l10n::translationLookup());
    // The start language is settled before the first view reads a text.
    co_await m_translations->initialise(QLocale::system().name());
}

QCoro::Task<bool> StartupSequence::allToolsPresent()
{
    BinaryManager& manager = m_container->read(binaryManagerProvider);
    co_await manager.initialize();
    const bool present = co_await manager.allBinariesAvailable();
    co_return present;
}

void StartupSequence::showToolSetup()
{
    if (m_toolSetup)
        return;
    BinarySetupNotifier::Options options;
    options.manager = m_container->readShared(binaryManagerProvider);
    options.telemetry = m_container->readShared(binarySetupTelemetryProvider);
    options.timers = m_options.timers;
    options.refreshAvailability = [this] {
        refreshBinaryAvailability([this](const ProviderBase& provider) { m_container->invalidate(provider); });
    };
    options.windowVisible = [this] {
        QQuickWindow* window = rootWindow();
        return window && window->isVisible();
    };
    options.proxySummary = [] { return SharedHttpClient::toolProxy().summary(); };
    options.installationReport = [this] { return installationReport(m_container->read(settingsProvider).state()); };
    options.contactSupport = [this](SupportReport report, QString subject) {
        ContactSupportDialog::Options dialog{BrandConfig::current().supportEmail(),
                                             [](const QUrl& url) { return QDesktopServices::openUrl(url); }};
        return ContactSupportDialog::show(rootWindow(), std::move(report), std::move(dialog),
                                          std::nullopt, std::move(subject));
    };
    m_toolSetup = new BinarySetupNotifier(std::move(options), m_engine.get());
    m_gate->setToolSetup(m_toolSetup);
    QObject::connect(m_toolSetup, &BinarySetupNotifier::completed, m_gate, &AppEntryGate::onSetupComplete);
    m_toolSetup->start();
}

QQuickWindow* StartupSequence::rootWindow() const
{
    return qobject_cast<QQuickWindow*>(m_engine->rootObjects().value(0));
}

void StartupSequence::initPlayerLibrary()
{
    QElapsedTimer timer;
    timer.start();
    // libmpv parses numbers with the C locale.
    std::setlocale(LC_NUMERIC, "C");
    const unsigned long version = mpv_client_api_version();
    m_profiler->mark(QStringLiteral("player_library_ready:libmpv"));
    appLogger().info(QStringLiteral("Player library libmpv %1.%2 ready duration_ms=%3")
                         .arg(version >> 16)
                         .arg(version & 0xFFFF)
                         .arg(timer.elapsed()));
}

EngineStartRequest StartupSequence::engineStartRequest(bool crashReportsEnabled) const
{
    EngineStartRequest request;
    request.executableDir = m_options.executableDir;
    request.libraryPath = QDir(m_options.executableDir).filePath(engineLibraryName());
    request.release = BrandConfig::current().id() + QLatin1Char('@') + AppConstants::version();
    request.crashReportsEnabled = crashReportsEnabled;
    // Without a support folder the engine keeps no panic reports: the
    // shared temporary folder is no place for them.
    try {
        request.panicDir = EnginePanicRecoveryService::resolvePanicDirectory(m_paths->applicationSupportDirectory(),
                                                                            BrandConfig::current().id());
    } catch (...) {
    }
    return request;
}

// When the user turns crash reports on or off, the engine's panic capture is
// set up again with the new switch and the panic reports waiting from before
// are deleted, whichever way the switch went. Neither is waited for.
void StartupSequence::followCrashReportConsent()
{
    m_telemetryPolicy->addCategoryListener([this](TelemetryCategory category, bool enabled) {
        if (category != TelemetryCategory::diagnostics)
            return;
        const EngineStartRequest request = engineStartRequest(enabled);
        if (m_options.configureEngineTelemetry && !m_bridgeFailure)
            detach(m_options.configureEngineTelemetry(request), m_gate);
        if (!request.panicDir.isEmpty())
            EnginePanicRecoveryService::discardPending(request.panicDir);
    });
}

QCoro::Task<> StartupSequence::initEngineBridge()
{
    appLogger().debug(QStringLiteral("Engine bridge starting: ") + QDir(m_options.executableDir).filePath(engineLibraryName()));
    try {
        EngineStartRequest request = engineStartRequest(m_telemetryPolicy && m_telemetryPolicy->crashReportsEnabled());
        if (!QFileInfo::exists(request.libraryPath))
            throw std::runtime_error(engineLibraryName().toStdString() + " is missing beside the executable");
        if (!m_options.startEngine)
            throw std::runtime_error("the engine bridge is not part of this build");
        co_await m_options.startEngine(std::move(request));
        m_profiler->mark(QStringLiteral("engine_ready:korvel_native"));
        co_return;
    } catch (...) {
        m_bridgeFailure = errorText(std::current_exception());
    }
    appLogger().fatal(QStringLiteral("CRITICAL: the engine bridge failed to start; downloads and search will not work: ")
                      + *m_bridgeFailure);
}

void StartupSequence::loadRootView()
{
    EntryGateServices services;
    services.allToolsPresent = [this] { return allToolsPresent(); };
    services.hardExit = hardExitProcess;
    services.stampSessionEnded = [](const QString& reason) { SessionMarker::instance().stampEnded(reason); };
    services.hideWindow = [this]() -> QCoro::Task<> {
        if (QQuickWindow* window = rootWindow())
            window->hide();
        co_return;
    };
    services.reportInstalledToolVersions = [this] {
        detach(m_container->read(ytdlpUpdateWatchProvider).reportVersions(), m_gate);
    };
    services.launchUpdateWatch = [this] { detach(m_container->read(ytdlpUpdateWatchProvider).launch(), m_gate); };
    services.openExternalUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    services.closeSetupTelemetry = [this] { return m_container->read(binarySetupTelemetryProvider).closed(); };
    m_gate = new AppEntryGate(m_bridgeFailure, std::move(services), *m_profiler, *m_options.timers);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // The feature modules are compiled into the executable's resources.
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_gate->setParent(m_engine.get());
    QObject::connect(m_gate, &AppEntryGate::screenChanged, m_gate, [this] {
        if (m_gate->screen() == AppEntryGate::Screen::ToolSetup)
            showToolSetup();
    });
    createShell();
    HomeScreenState::Services homeServices;
    homeServices.desktop = LinuxDesktopFiles::forSession(m_container->readShared(timerSourceProvider));
    homeServices.selfUpdate = m_desktop->sharedUpdates();
    homeServices.routeToActiveOverlay = [playback = QPointer<DesktopPlayback>(m_playback)](
                                            DownloadEntity download) -> QCoro::Task<PlaybackSurfaceRouteOutcome> {
        if (!playback)
            co_return PlaybackSurfaceRouteOutcome::unavailable;
        auto routing = playback->routeToActiveOverlay(std::move(download));
        co_return co_await std::move(routing);
    };
    m_home = new HomeScreenState(*m_container, std::move(homeServices), m_gate);
    m_databaseRecovery = new DatabaseRecoveryPrompt(m_container->readShared(databaseProvider), m_gate);
    attachCrashSignalHooks(*m_container, m_shell, SessionMarker::instance(), m_options.clock);
    m_engine->setInitialProperties({
        {QStringLiteral("homeState"), QVariant::fromValue(m_home)},
        {QStringLiteral("entryGate"), QVariant::fromValue(m_gate)},
        {QStringLiteral("shellState"), QVariant::fromValue(m_shell)},
        {QStringLiteral("playback"), QVariant::fromValue(m_playback->floatingVideo())},
        {QStringLiteral("updateOffer"), QVariant::fromValue(new AppUpdateOffer(m_container->readShared(appUpdateProvider), m_gate))},
        {QStringLiteral("messagesPanel"), QVariant::fromValue(createMessagesPanel(*m_container, m_gate))},
        {QStringLiteral("detailHost"), QVariant::fromValue(createDownloadDetailHost(*m_container, m_home->downloadCommands(),
                                                                                    m_home->downloadDeletion(), m_gate))},
        {QStringLiteral("databaseRecovery"), QVariant::fromValue(m_databaseRecovery)},
        // The window service presents the window once it has its saved geometry.
        {QStringLiteral("startHidden"), true},
    });
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Korvel/App/KorvelApp.qml")));
    if (m_engine->rootObjects().isEmpty())
        throw std::runtime_error("the root view could not be loaded");
    QQuickWindow* window = rootWindow();
    m_desktop->attachWindow(window, m_intent.startsHidden() || !m_options.showWindow);
    m_playback->watchWindow(window);
    m_profiler->mark(QStringLiteral("desktop_shell_ready"));
    if (window->isVisible())
        QObject::connect(window, &QQuickWindow::frameSwapped, m_gate, [this] { onFirstFrame(); },
                         Qt::SingleShotConnection);
    else
        // A hidden start presents no frame; the deferred work still runs.
        QTimer::singleShot(0, m_gate, [this] { onFirstFrame(); });
}

void StartupSequence::createShell()
{
    ShellServices services;
    services.showWindow = [this] { return showMainWindow(); };
    services.hideWindow = [this]() -> QCoro::Task<> {
        if (QQuickWindow* window = rootWindow())
            window->hide();
        co_return;
    };
    services.minimizeWindow = [this]() -> QCoro::Task<> {
        if (QQuickWindow* window = rootWindow())
            window->showMinimized();
        co_return;
    };
    services.flushAnalytics = [this]() -> QCoro::Task<> {
        auto flushing = m_container->read(analyticsServiceProvider).flush();
        co_await std::move(flushing);
    };
    services.closeDatabase = [this]() -> QCoro::Task<> {
        if (!m_container->exists(databaseProvider))
            co_return;
        auto closing = m_container->read(databaseProvider).close();
        co_await std::move(closing);
    };
    services.readLiveDownloads = [this]() -> QCoro::Task<QList<DownloadEntity>> {
        auto reading = readLiveDownloads(m_container->read(databaseProvider));
        co_return co_await std::move(reading);
    };
    services.activeConversions = [this] {
        const QList<ConversionJob>& jobs = m_container->read(conversionQueueProvider).state().jobs;
        return int(std::count_if(jobs.cbegin(), jobs.cend(),
                                 [](const ConversionJob& job) { return conversionStillUnfinished(job.status); }));
    };
    services.readActiveConversions = [this]() -> QCoro::Task<int> {
        auto counting = readUnfinishedConversionCount(m_container->read(databaseProvider));
        co_return co_await std::move(counting);
    };
    services.watchConversions = [this](QObject* context, std::function<void()> onChange) {
        QObject::connect(&m_container->read(conversionQueueProvider), &StateNotifierBase::stateChanged, context,
                         std::move(onChange));
    };
    services.activeNativeDownloads = [this] {
        return m_container->read(ytdlpDataSourceProvider).activeNativeYouTubeDownloads();
    };
    bindShellDownloadWork(services, m_container->readShared(downloadsNotifierProvider),
                          m_container->readShared(downloadRepositoryProvider));
    services.stampSessionEnded = [](const QString& reason) { SessionMarker::instance().stampEnded(reason); };
    services.hardExit = hardExitProcess;
    m_desktop = new DesktopIntegration({m_container.get(), m_paths, m_options.clock, m_options.timers,
                                        m_options.arguments, m_options.singleInstance != nullptr},
                                       m_engine.get());
    bindPlayback(services);
    bindCaptureIntake(services);
    m_desktop->prepareShellServices(services);
    m_shell = new AppScaffoldState(*m_container, std::move(services), m_engine.get());
    m_shell->setStatusBanners(bindShellStatusBanners(*m_container, [this] { return windowSnackBar(m_engine.get()); }));
    // The end of the desktop session: the session is stamped first, then the
    // shell flushes within its limit and the process ends.
    auto* sessionEnd = new SessionEndSignals(m_shell);
    QObject::connect(sessionEnd, &SessionEndSignals::sessionEnding, m_shell, [this](const QString& reason) {
        appLogger().warning(QStringLiteral("Quit: close requested (Linux ") + reason + QLatin1Char(')'));
        SessionMarker::instance().stampEnded(QStringLiteral("session_end:") + reason);
        detach(m_shell->quitForSessionEnd(), m_shell);
    });
}

// The capture popup's requests and the durable executions the shell resumes
// reach the home screen and the players.
void StartupSequence::bindCaptureIntake(ShellServices& services)
{
    services.homeCaptureDownload = [](QObject* home, CaptureDownloadRequest request,
                                      ProxyRouteSnapshot route) -> QCoro::Task<> {
        if (QPointer<HomeScreenState> screen = qobject_cast<HomeScreenState*>(home)) {
            auto handing = screen->handleCaptureDownloadRequest(std::move(request), route);
            co_await std::move(handing);
        }
    };
    services.homeCapturePlaylistOpen = [](QObject* home, QString url) -> QCoro::Task<> {
        if (QPointer<HomeScreenState> screen = qobject_cast<HomeScreenState*>(home)) {
            auto opening = screen->handleCapturePlaylistOpen(std::move(url));
            co_await std::move(opening);
        }
    };
    services.homeRunPlaylistExecution = [](QObject* home, QString executionId) {
        if (auto* screen = qobject_cast<HomeScreenState*>(home))
            detach(screen->executionRunner().runPlaylistExecution(std::move(executionId)), screen);
    };
    services.homeResumePlaylistExecutions = [](QObject* home) {
        if (auto* screen = qobject_cast<HomeScreenState*>(home))
            detach(screen->executionRunner().resumePlaylistExecutions(), screen);
    };
    services.clearBatchSelection = [this] { m_container->read(batchSelectionProvider).clear(); };
    const std::shared_ptr<PlaylistSheetOpenCount> sheets = m_container->readShared(playlistSheetOpenCountProvider);
    services.openPlaylistSheets = [sheets] { return sheets->count(); };
    services.proxyResolver = settingsProxySnapshot(m_container->readShared(settingsProvider));
    services.openExpandedPlayer = [this](const DownloadEntity& download) {
        if (m_playback)
            m_playback->openPlayerScreen(download);
    };
}

// The floating video, the full player and the picture-in-picture window.
void StartupSequence::bindPlayback(ShellServices& services)
{
    DesktopPlayback::Options options;
    options.timers = m_options.timers;
    options.createPlayer = [](bool hardwareDecode) {
        MpvPlayer::Options player;
        player.video = createVideoControllerConfiguration(hardwareDecode, true);
        return std::make_shared<MpvPlayer>(player);
    };
    const std::shared_ptr<HardwareDecodeNotifier> decoding = m_container->readShared(hardwareDecodeEnabledProvider);
    options.hardwareDecodeEnabled = [decoding] { return decoding->state(); };
    options.registry = m_container->readShared(playerManagerProvider);
    options.session = m_container->readShared(playbackSurfaceSessionProvider);
    const std::shared_ptr<SettingsNotifier> settings = m_container->readShared(settingsProvider);
    options.backgroundAudioEnabled = [settings] { return settings->state().backgroundAudioEnabled; };
    options.displaySleep = std::make_shared<DisplaySleepInhibitor>(QDBusConnection::sessionBus(), AppConstants::appName());
    options.showMainWindow = [this] { return showMainWindow(); };
    options.endOfFrame = [this]() -> QCoro::Task<> {
        if (QPointer<AppScaffoldState> shell = m_shell) {
            auto frame = shell->endOfFrame();
            co_await std::move(frame);
        }
    };
    options.queue = m_container->readShared(playbackQueueProvider);
    options.progress = m_container->readShared(watchProgressServiceProvider);
    options.positions = m_container->readShared(miniPlayerPositionServiceProvider);
    options.followPlayback = [this](const DownloadEntity& download) {
        if (QPointer<AppScaffoldState> shell = m_shell)
            shell->rightPanel()->followPlayback(download);
    };
    options.showError = [this](const QString& message) {
        if (AppSnackBar* bar = windowSnackBar(m_engine.get()))
            bar->error(message);
    };
    m_playback = new DesktopPlayback(std::move(options), m_engine.get());
    QPointer<DesktopPlayback> playback(m_playback);
    services.togglePip = [playback]() -> QCoro::Task<> {
        if (playback) {
            auto toggling = playback->togglePip();
            co_await std::move(toggling);
        }
    };
    services.endPipSession = [playback]() -> QCoro::Task<> {
        if (playback) {
            auto ending = playback->endPipSession();
            co_await std::move(ending);
        }
    };
    services.closePipForQuit = [playback]() -> QCoro::Task<> {
        if (playback) {
            auto closing = playback->closePipForQuit();
            co_await std::move(closing);
        }
    };
    services.quiesceVideoSurfaces = [playback]() -> QCoro::Task<> {
        if (playback) {
            auto quiescing = playback->quiesceVideoSurfaces();
            co_await std::move(quiescing);
        }
    };
}

QCoro::Task<> StartupSequence::showMainWindow()
{
    if (QQuickWindow* window = m_engine ? rootWindow() : nullptr) {
        if (window->visibility() == QWindow::Minimized || !window->isVisible())
            window->showNormal();
        window->raise();
        window->requestActivate();
    }
    co_return;
}

void StartupSequence::createLinkIntake()
{
    AppLinkIntake::Ports ports;
    ports.showWindow = [this] { return showMainWindow(); };
    // The shell takes the link from its mailbox, also when it starts after the link came.
    ports.handleWebsiteRequest = [this](WebsiteDownloadDeepLinkRequest request) -> QCoro::Task<> {
        m_container->read(pendingWebsiteDownloadDeepLinkProvider).put(std::move(request));
        co_return;
    };
    m_links = std::make_unique<AppLinkIntake>(BrandConfig::current().uriScheme(), std::move(ports), m_options.clock);
    if (m_options.singleInstance)
        QObject::connect(m_options.singleInstance, &SingleInstance::argumentsReceived, m_links.get(),
                         &AppLinkIntake::receiveLaunch);
}

// The desktop entry and the default handler of the brand's links; the
// files are written off the UI loop.
QCoro::Task<> StartupSequence::registerUrlScheme()
{
    const UriSchemeRegistration registration{BrandConfig::current().applicationId(), AppConstants::appName(),
                                             BrandConfig::current().uriScheme(), linkHandlerExecutable()};
    try {
        QFuture<void> writing = QtConcurrent::run([registration] { registerUriScheme(registration); });
        co_await writing;
        appLogger().debug(QStringLiteral("Linux ") + registration.scheme + QStringLiteral(":// URL scheme registered"));
    } catch (...) {
        appLogger().debug(QStringLiteral("URL scheme registration skipped: ") + errorText(std::current_exception()));
    }
}

void StartupSequence::onFirstFrame()
{
    m_profiler->mark(QStringLiteral("first_frame_presented"));
    m_profiler->logSummary(QStringLiteral("first_frame"));
    detach(m_links->handler().handleLaunchArguments(m_options.arguments), m_gate);
    m_desktop->startAfterFirstFrame(m_shell);
    detach(m_gate->checkBinaries(), m_gate);
    detach(m_databaseRecovery->check(), m_databaseRecovery);
    m_profiler->logSummary(QStringLiteral("post_frame"));
    detach(evaluatePreviousSessions(), m_gate);
    detach(runPhasedBackgroundStartup(), m_gate);
}

QCoro::Task<> StartupSequence::evaluatePreviousSessions()
{
    try {
        const auto support = signalsDirectory();
        auto controller = m_container->readShared(crashSignalsControllerProvider);
        auto finder = std::make_shared<LinuxCrashProofFinder>(support.value_or(QString()),
                                                              LinuxCrashProofFinder::systemJournal());
        auto evaluating = controller->evaluateLaunch(finder, &SessionMarker::instance(), m_previousSessions);
        co_await std::move(evaluating);
    } catch (...) {
        appLogger().warning(QStringLiteral("Previous session evaluation failed: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<> StartupSequence::runPhasedBackgroundStartup()
{
    // Leftovers of tool runs that a crash interrupted; nothing waits for them.
    try {
        const QString temporary = m_paths->temporaryDirectory();
        detach(StaleCredentialTempSweeper::run(temporary), nullptr);
        detach(StaleCredentialTempSweeper::runScratch(temporary), nullptr);
    } catch (...) {
        appLogger().warning(QStringLiteral("Stale temporary files were not swept: ") + errorText(std::current_exception()));
    }
    // Resume points of the earlier form are dated now before the prune runs.
    try {
        WatchProgressService& progress = m_container->read(watchProgressServiceProvider);
        progress.upgradeLegacyEntries();
        progress.pruneOldEntries();
    } catch (...) {
        appLogger().error(QStringLiteral("Watch progress prune failed"), LogError(std::current_exception()));
    }
    detach(runStartupService(), m_gate);
    m_profiler->mark(QStringLiteral("user_files_checked"));
    m_profiler->logSummary(QStringLiteral("background"), true);
    m_backgroundDone = true;
    co_return;
}

QCoro::Task<> StartupSequence::runStartupService()
{
    QPointer<AppEntryGate> alive(m_gate);
    try {
        AppStartupPorts ports;
        ports.supportFolder = signalsDirectory();
        // The desktop entry is a desktop session's own; tests have none.
        if (m_options.singleInstance)
            ports.desktop.registerUrlScheme = [this] { return registerUrlScheme(); };
        m_desktop->fillStartupHooks(ports.desktop);
        m_startupService = makeAppStartupService(*m_container, std::move(ports));
        auto initializing = m_startupService->initialize();
        co_await std::move(initializing);
        if (alive)
            m_profiler->mark(QStringLiteral("backend_startup_ready"));
    } catch (...) {
        appLogger().warning(QStringLiteral("Backend startup failed: ") + errorText(std::current_exception()));
        if (alive)
            m_profiler->mark(QStringLiteral("backend_startup_failed"));
    }
}

} // namespace korvel
