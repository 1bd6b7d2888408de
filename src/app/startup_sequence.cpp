/*
 * Takes the process from its entry options to a window: a child window when the arguments ask for
 * one, otherwise the main window through an ordered list of steps. The steps hand results on
 * through members, so the support folder, preferences, consents, translations and engine failure
 * must be settled before the container and the root view are built from them. Links arrive through
 * an intake made in the constructor and are dispatched by the last step, when the container their
 * handlers read is in place. On destruction, pending coroutines are told first, then the view
 * goes, and the container last.
 */
#include "app/startup_sequence.h"

#include "app/app_container.h"
#include "app/app_entry_gate.h"
#include "app/app_link_intake.h"
#include "app/app_provider_observer.h"
#include "app/browser_request_binding.h"
#include "app/current_inbox_routes.h"
#include "features/browser/data/browser_update_inbox_handler.h"
#include "features/browser/data/download_inbox_handler.h"
#include "features/browser/data/korvel_browser_install_controller.h"
#include "features/browser/wiring/browser_release_providers.h"
#include "features/download_submission/wiring/companion_inbox_providers.h"
#include "core/utils/url/uri.h"
#include "app/desktop_integration.h"
#include "app/root_view.h"
#include "app/start_steps.h"
#include "core/config/app_constants.h"
#include "core/config/brand_config.h"
#include "core/database/sqlite_fault_signal.h"
#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_lookups.h"
#include "core/l10n/translation_service_provider.h"
#include "core/logging/app_logger.h"
#include "core/network/backend_providers.h"
#include "core/network/error_reporter_service.h"
#include "core/network/shared_http_client.h"
#include "core/platform/desktop/single_instance.h"
#include "core/platform/private_temp_environment.h"
#include "core/services/backend/telemetry_policy.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/services/diagnostics/engine_panic_recovery.h"
#include "core/services/diagnostics/native_crash_handler.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/services/session/session_marker.h"
#include "core/services/startup/child_window_arguments.h"
#include "core/services/uri_scheme/pending_website_download_deep_link.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "core/storage/windows_data_root.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/console_line.h"
#include "features/home/presentation/home_screen_state.h"
#include "features/settings/data/settings_local_datasource.h"
#include "features/settings/data/startup_migrations.h"
#include "features/settings/data/telemetry_consent_store.h"
#include "features/settings/domain/settings_texts.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/wiring/settings_repository_providers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <clocale>

namespace korvel {

namespace {

// Session-end stamps live in a private folder of this user, never in the
// shared temporary folder where another user could plant or read them.
QString sessionStampFolder(const QString& supportFolder)
{
    // Creating the path leaves an existing folder as it is, so the owner-only permissions are set
    // again at each start and also narrow a folder that was made with wider ones.
    const QString folder = QDir(supportFolder).filePath(QStringLiteral("session_stamps"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

} // namespace

// The profiler and the intent are both built from m_options, not from the moved-from parameter.
// Members are initialised in the order of their declaration, so m_options has to stay declared
// ahead of them.
StartupSequence::StartupSequence(ProcessEntryOptions options)
    : m_options(std::move(options))
    , m_profiler(std::make_unique<StartupProfiler>(m_options.clock))
    , m_intent(AppLaunchIntent::parse(m_options.arguments))
{
    createLinkIntake();
}

// The order matters. Ending the scope first makes the Lifetime checks in suspended steps fail, so
// a step that resumes later returns before it touches a member. The view was loaded from the
// container and points at the profiler and the links, so it is released while they still exist.
StartupSequence::~StartupSequence()
{
    m_scope.end();
    m_root.reset();
    // The translation service is global. It is taken down only while it is still the one installed
    // here, so a service that someone else has put in its place stays.
    if (AppLocalizations::service() == m_translations) {
        setSettingsTranslationLookup({});
        AppLocalizations::install(nullptr);
    }
    if (m_container)
        m_container->dispose();
}

// This and the accessors below answer null, or false, until the root_view step has created the
// view.
AppEntryGate* StartupSequence::entryGate() const { return m_root ? m_root->entryGate() : nullptr; }
DesktopIntegration* StartupSequence::desktop() const { return m_root ? m_root->desktop() : nullptr; }
AppScaffoldState* StartupSequence::shell() const { return m_root ? m_root->shell() : nullptr; }
DesktopPlayback* StartupSequence::playback() const { return m_root ? m_root->playback() : nullptr; }
HomeScreenState* StartupSequence::home() const { return m_root ? m_root->home() : nullptr; }
QQmlApplicationEngine* StartupSequence::engine() const { return m_root ? m_root->engine() : nullptr; }
bool StartupSequence::backgroundDone() const { return m_root && m_root->backgroundDone(); }

QString StartupSequence::engineLibraryName() { return QStringLiteral("libkorvel_native.so"); }

QCoro::Task<> StartupSequence::run()
{
    const bool child = isDesktopMultiWindowEngine(m_options.arguments);
    m_profiler->reset(child ? QStringLiteral("child_engine") : QStringLiteral("cold_start"));
    m_profiler->mark(QStringLiteral("binding_ready"));
    // Done before the two paths part, because it also sets up the logger, and the step runner
    // writes to the log from the first step on.
    installBrandAndDataRoot();
    if (child) {
        co_await runChildWindow();
        co_return;
    }
    auto starting = runStartSteps(mainWindowSteps(), m_options.clock);
    co_await std::move(starting);
}

void StartupSequence::installBrandAndDataRoot()
{
    BrandConfig::init();
    m_profiler->mark(QStringLiteral("brand_ready"));
    const BrandConfig& brand = BrandConfig::current();
    // A null result means that no data root was installed; the platform's own folders are used
    // then, so m_paths is set in either case.
    const auto install = installWindowsDataRootSafely(brand, m_options.knownFolders);
    m_paths = install ? install->paths : std::shared_ptr<PathService>(std::make_shared<PlatformPathService>());
    keepTemporaryFilesPrivate(*m_paths);
    // The logger's callback holds its own share of the path service instead of this object, so it
    // can still ask for the folder after the sequence is gone.
    auto paths = m_paths;
    configureAppLogger(brand.id(), [paths] { return paths->applicationSupportDirectory(); }, m_options.clock);
}

QCoro::Task<> StartupSequence::runChildWindow()
{
    const auto controller = childWindowControllerFrom(m_options.arguments);
    try {
        const auto arguments = parseChildWindowArguments(controller->argumentText);
        // Arguments that cannot be parsed, or that lack windowType, give an empty type. That
        // matches neither window and ends at the console line below.
        const QString type = arguments ? jsonString((*arguments).value("windowType", Json())) : QString();
        if (type == QLatin1String("floating_capture") || type == QLatin1String("picture_in_picture")) {
            const auto entry = m_options.childWindows.find(type);
            if (entry == m_options.childWindows.end())
                throw std::runtime_error("no entry is available for " + type.toStdString());
            co_await entry->second->open(*arguments);
            co_return;
        }
        // Arguments that select nothing leave this process without a window.
        consoleLine(QStringLiteral("[MultiWindow] Unknown child arguments: ") + controller->argumentText);
    } catch (...) {
        consoleLine(QStringLiteral("[MultiWindow] Child bootstrap failed: ") + errorText(std::current_exception())
                    + QLatin1Char('\n') + currentStackTrace().join(QLatin1Char('\n')));
    }
}

// The main window's order. Without the critical steps no window can show;
// the others are logged when they fail and the next one runs. The browser
// secret purge, the saved proxy and the error reporter read the container,
// so they follow it.
std::vector<StartStep> StartupSequence::mainWindowSteps()
{
    using S = StartupSequence;
    std::vector<StartStep> steps;
    // First, because the session marker and the start log read the version, build number and name
    // that this step loads.
    steps.push_back(memberStartStep(QStringLiteral("app_constants"), this, &S::initAppConstants, true));
    // Settles m_supportFolder, which the preferences and crash_outbox steps read; moved behind
    // them, preferences would be kept in memory only and the outbox would stay unconfigured.
    steps.push_back(memberStartStep(QStringLiteral("session_marker"), this, &S::openSessionMarker));
    steps.push_back(memberStartStep(QStringLiteral("preferences"), this, &S::openPreferences, true));
    // The consents as the user left them, before anything may report.
    steps.push_back(memberStartStep(QStringLiteral("telemetry_consents"), this, &S::loadConsents, true));
    steps.push_back(memberStartStep(QStringLiteral("crash_outbox"), this, &S::configureCrashOutbox));
    steps.push_back(absentStartStep(QStringLiteral("error_hooks")));
    steps.push_back(memberStartStep(QStringLiteral("start_log"), this, &S::writeStartLog));
    steps.push_back(memberStartStep(QStringLiteral("localization"), this, &S::initLocalization, true));
    steps.push_back(memberStartStep(QStringLiteral("migrations"), this, &S::runMigrations));
    steps.push_back(memberStartStep(QStringLiteral("player_library"), this, &S::initPlayerLibrary));
    // Ahead of the container and the view, since both receive m_bridgeFailure by value; a failure
    // noted later would not reach them.
    steps.push_back(memberStartStep(QStringLiteral("engine_bridge"), this, &S::initEngineBridge));
    steps.push_back(memberStartStep(QStringLiteral("provider_container"), this, &S::createContainer, true));
    steps.push_back(memberStartStep(QStringLiteral("error_reporter"), this, &S::initErrorReporter));
    steps.push_back(memberStartStep(QStringLiteral("browser_secret_purge"), this, &S::startBrowserSecretPurge));
    steps.push_back(memberStartStep(QStringLiteral("saved_proxy"), this, &S::applySavedProxy));
    steps.push_back(memberStartStep(QStringLiteral("root_view"), this, &S::loadRootView, true));
    steps.push_back(memberStartStep(QStringLiteral("uri_scheme"), this, &S::dispatchEarlyLinks));
    return steps;
}

void StartupSequence::openSessionMarker()
{
    // Without a support folder the start goes on with less: no session marker and no crash
    // handler, preferences in memory, no crash outbox, and companion links refused with a warning.
    m_supportFolder = signalsDirectory();
    if (m_supportFolder)
        startSessionMarker(*m_supportFolder);
}

void StartupSequence::writeStartLog()
{
    appLogger().info(AppConstants::appName() + QStringLiteral(" starting..."));
    // Old logs go in the background; nothing waits for it.
    appLogger().cleanOldLogs();
}

// Reads drop expired contexts too, so nothing waits on the purge.
void StartupSequence::startBrowserSecretPurge() { detach(purgeExpiredBrowserSecrets(*m_container), nullptr); }

// The saved application proxy goes to the tools client and its route.
void StartupSequence::applySavedProxy()
{
    SharedHttpClient::useAppProxy(m_container->read(settingsLocalDatasourceProvider).getProxyUrl());
}

// Links that came before the view are handed on once it can show them.
void StartupSequence::dispatchEarlyLinks()
{
    m_links->handler().initialize();
    m_profiler->mark(QStringLiteral("run_app_dispatched"));
}

// Crash reports wait in the outbox until the backend is wired, and only
// while the crash-report consent is on at the time of asking.
void StartupSequence::configureCrashOutbox()
{
    if (!m_supportFolder)
        return;
    // The outbox is a process-wide instance and may outlive this object. A weak reference keeps it
    // from holding the policy alive, and once the policy is gone the callback answers no, as if
    // consent were off.
    const std::weak_ptr<TelemetryPolicy> policy = m_telemetryPolicy;
    CrashOutbox::instance().configure(QDir(*m_supportFolder).filePath(QStringLiteral("pending_crashes")), [policy] {
        const auto consent = policy.lock();
        return consent && consent->crashReportsEnabled();
    });
}

QCoro::Task<> StartupSequence::initErrorReporter()
{
    const Lifetime life(m_scope);
    // The shared pointer lives in the coroutine's frame, so the reporter stays alive through its
    // init even when the container lets go of it meanwhile.
    const auto reporter = m_container->readShared(errorReporterServiceProvider);
    auto initializing = reporter->init();
    co_await std::move(initializing);
    if (!life)
        co_return;
    m_profiler->mark(QStringLiteral("error_reporter_ready"));
}

std::optional<QString> StartupSequence::signalsDirectory()
{
    // Turns a path error into an empty value, so callers test one optional instead of catching.
    // The message goes to the console only.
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
    // Answers the records of earlier runs, which are kept for the view to judge after its first
    // frame. Version and build number must have been loaded by then.
    m_previousSessions = marker.start(AppConstants::version(), AppConstants::buildNumber(), supportFolder,
                                      sessionStampFolder(supportFolder), BrandConfig::current().applicationId());
    marker.startHeartbeat();
    // Passes true only when the marker returned no earlier session: one record in the list makes
    // it false.
    SqliteFaultSignal::instance().startSession(m_previousSessions.isEmpty());
    if (!installNativeCrashHandler(supportFolder))
        appLogger().warning(QStringLiteral("The crash handler could not be installed"));
    if (const auto boot = SessionMarker::systemBootTime(SystemClock()))
        marker.setBootTime(*boot);
}

QCoro::Task<> StartupSequence::initAppConstants()
{
    const Lifetime life(m_scope);
    co_await AppConstants::init();
    if (!life)
        co_return;
    m_profiler->mark(QStringLiteral("app_constants_ready"));
}

QCoro::Task<> StartupSequence::loadConsents()
{
    // The store reads m_preferences, so that step has to come first. The listener is attached only
    // after the await, because it dereferences the policy that the await delivers.
    TelemetryConsentStore consents(m_preferences);
    auto loadingConsents = consents.loadPolicy();
    m_telemetryPolicy = co_await std::move(loadingConsents);
    followCrashReportConsent();
}

QCoro::Task<> StartupSequence::runMigrations()
{
    QString cacheFolder;
    // Migrations run even when the cache folder cannot be found; they then receive an empty path.
    try {
        cacheFolder = m_paths->applicationCacheDirectory();
    } catch (...) {
    }
    co_await runStartupMigrations(m_preferences, cacheFolder, [this](const QString& mark) { m_profiler->mark(mark); });
}

QCoro::Task<> StartupSequence::openPreferences()
{
    try {
        // Thrown only to reach the handler below, so that a missing folder and a store that will
        // not open share one log line and one fallback.
        if (!m_supportFolder)
            throw std::runtime_error("no support folder");
        m_preferences = co_await PreferenceStore::openInFolder(*m_supportFolder);
        co_return;
    } catch (...) {
        appLogger().error(QStringLiteral("Preferences could not be opened; settings of this run will not be kept"),
                          LogError(std::current_exception()));
    }
    // Stands after the handler because C++ allows no co_await inside a catch block. The early
    // co_return above keeps a successful open from being replaced by the memory store, whose
    // contents end with the process.
    m_preferences = co_await PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>());
}

// Everything a window needs before the container is in place by now.
void StartupSequence::createContainer()
{
    m_profiler->mark(QStringLiteral("critical_boot_ready"));
    // The container receives the observer as a plain pointer, so the observer is owned here and
    // made first.
    m_observer = std::make_unique<AppProviderObserver>();
    AppContainerInputs inputs;
    inputs.bridgeFailure = m_bridgeFailure;
    inputs.paths = m_paths;
    inputs.clock = m_options.clock;
    inputs.timers = m_options.timers;
    inputs.preferences = m_preferences;
    inputs.telemetryPolicy = m_telemetryPolicy;
    inputs.translations = m_translations;
    inputs.backend = m_options.backend;
    m_container = createAppContainer(inputs, m_observer.get());
}

QCoro::Task<> StartupSequence::initLocalization()
{
    // Made before the container, which is handed this one service.
    m_translations = std::make_shared<l10n::TranslationService>(
        l10n::translationFolderReader(l10n::bundledTranslationsFolder()), m_preferences);
    // Installed before it is initialised, so lookups already reach this service while the start
    // language is still loading.
    AppLocalizations::install(m_translations);
    setSettingsTranslationLookup(l10n::translationLookup());
    // The start language is settled before the first view reads a text.
    const Lifetime life(m_scope);
    // The argument is the system locale's name in the form language_TERRITORY, for example de_DE.
    co_await m_translations->initialise(QLocale::system().name());
    if (!life)
        co_return;
    m_profiler->mark(QStringLiteral("bootstrap_io_ready"));
}

// Under a locale with a decimal comma, such as de_DE, the C parser stops at the point and reads
// "0.5" as 0; the numeric category alone is reset, and the others keep the user's locale. The
// logged duration covers this setting, not the loading of the library.
void StartupSequence::initPlayerLibrary()
{
    QElapsedTimer timer;
    timer.start();
    // libmpv parses numbers with the C locale; set while no other thread
    // reads the locale. The library itself opens with the first player.
    std::setlocale(LC_NUMERIC, "C");
    m_profiler->mark(QStringLiteral("player_library_ready:libmpv"));
    appLogger().info(QStringLiteral("Player library libmpv opens with the first player duration_ms=%1")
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
        // If either call throws, panicDir stays empty and the request is still returned;
        // followCrashReportConsent() tests for that before it deletes anything.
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
        // Other consent categories have no bearing on the engine's panic reports.
        if (category != TelemetryCategory::diagnostics)
            return;
        const EngineStartRequest request = engineStartRequest(enabled);
        // An engine that is not there or failed to start is left alone, but the waiting reports
        // below are deleted all the same. entryGate() is still null when the switch changes before
        // the view exists.
        if (m_options.engine && !m_bridgeFailure)
            detach(m_options.engine->configureTelemetry(request), entryGate());
        if (!request.panicDir.isEmpty())
            EnginePanicRecoveryService::discardPending(request.panicDir);
    });
}

// A failure here is kept as a text rather than rethrown, so the runner counts the step as done and
// the window still opens. The text travels on to the container and the view, and its presence also
// keeps later consent changes away from the engine.
QCoro::Task<> StartupSequence::initEngineBridge()
{
    const Lifetime life(m_scope);
    appLogger().debug(QStringLiteral("Engine bridge starting: ") + QDir(m_options.executableDir).filePath(engineLibraryName()));
    try {
        EngineStartRequest request = engineStartRequest(m_telemetryPolicy && m_telemetryPolicy->crashReportsEnabled());
        // Checked ahead of the start so that the stored reason names the library; this throw and
        // the next land in the same handler as an error from the engine itself.
        if (!QFileInfo::exists(request.libraryPath))
            throw std::runtime_error(engineLibraryName().toStdString() + " is missing beside the executable");
        if (!m_options.engine)
            throw std::runtime_error("the engine bridge is not part of this build");
        auto starting = m_options.engine->start(std::move(request));
        co_await std::move(starting);
        // The sequence may have been destroyed while the engine started; the profiler belongs to
        // it, so the mark is skipped then.
        if (!life)
            co_return;
        m_profiler->mark(QStringLiteral("engine_ready:korvel_native"));
        co_return;
    } catch (...) {
        m_bridgeFailure = errorText(std::current_exception());
    }
    appLogger().fatal(QStringLiteral("CRITICAL: the engine bridge failed to start; downloads and search will not work: ")
                      + *m_bridgeFailure);
}


// The view calls this through inputs.startupServices, which points at this object. It dereferences
// the container, so it may be called only after the provider_container step.
std::unique_ptr<StartupService> StartupSequence::create(AppStartupPorts ports)
{
    return makeAppStartupService(*m_container, std::move(ports));
}

void StartupSequence::loadRootView()
{
    RootViewInputs inputs;
    // Options, profiler and links are passed as pointers into this object, which therefore has to
    // outlive the view; the destructor releases the view first for that reason.
    inputs.options = &m_options;
    inputs.profiler = m_profiler.get();
    inputs.links = m_links.get();
    inputs.paths = m_paths;
    inputs.intent = m_intent;
    inputs.bridgeFailure = m_bridgeFailure;
    inputs.supportFolder = m_supportFolder;
    inputs.previousSessions = m_previousSessions;
    inputs.startupServices = this;
    // The view is reachable while it loads: its screens bring the window up.
    m_root = std::make_unique<RootView>(std::move(inputs));
    // m_root is assigned before this call, so entryGate(), shell() and the other accessors already
    // answer during loading. Folding both into one expression would leave them null until it
    // ended.
    m_root->load(*m_container);
}

QCoro::Task<> StartupSequence::showMainWindow()
{
    // Before the view exists this completes at once and shows nothing.
    if (m_root) {
        auto showing = m_root->showMainWindow();
        co_await std::move(showing);
    }
}

void StartupSequence::createLinkIntake()
{
    // Made in the constructor, so that links which arrive before run() has built anything already
    // have a receiver. The intake calls back into this object through the reference it is given.
    m_links = std::make_unique<AppLinkIntake>(BrandConfig::current().uriScheme(),
                                              static_cast<AppLinkTargets&>(*this), m_options.clock);
    // The intake is the connection's context object, so Qt drops the connection when the intake is
    // destroyed. Without a single-instance object, no arguments from further launches arrive here.
    if (m_options.singleInstance)
        QObject::connect(m_options.singleInstance, &SingleInstance::argumentsReceived, m_links.get(),
                         &AppLinkIntake::receiveLaunch);
}

// The shell takes the link from its mailbox, also when it starts after the link came.
QCoro::Task<> StartupSequence::handleWebsiteRequest(WebsiteDownloadDeepLinkRequest request)
{
    // Reads the container without a check, which holds because links are dispatched only after the
    // critical container step has succeeded.
    m_container->read(pendingWebsiteDownloadDeepLinkProvider).put(std::move(request));
    co_return;
}

QCoro::Task<> StartupSequence::handleHandoff(Uri uri)
{
    if (!m_supportFolder) {
        appLogger().warning(QStringLiteral("companion hand-over without a support folder"));
        co_return;
    }
    // Made with the first hand-over and reused for later ones. Its routes come through a callback
    // that reads the container whenever it is asked, instead of being fixed at this point.
    if (!m_inbox)
        m_inbox = std::make_shared<browser::DownloadInboxHandler>(
            *m_supportFolder, browser::DownloadInboxClaimStore::logPrefixFor(BrandConfig::current().id()),
            QCoreApplication::applicationPid(), m_options.clock,
            std::make_shared<CurrentInboxRoutes>(
                [this] { return m_container->readShared(companionInboxRoutesProvider); }));
    // The local copy keeps the handler alive until its task ends, even if the member is released
    // during the await.
    const std::shared_ptr<browser::DownloadInboxHandler> inbox = m_inbox;
    co_await inbox->handle(std::move(uri));
}

QCoro::Task<> StartupSequence::handleBrowserUpdate(Uri uri)
{
    if (!m_supportFolder) {
        appLogger().warning(QStringLiteral("companion update request without a support folder"));
        co_return;
    }
    // Also made on first use, but the install controller is read from the container once, here,
    // and stays the same for every later update request.
    if (!m_browserUpdates)
        m_browserUpdates = std::make_shared<browser::BrowserUpdateInboxHandler>(
            *m_supportFolder, browser::DownloadInboxClaimStore::logPrefixFor(BrandConfig::current().id()),
            QCoreApplication::applicationPid(), m_container->readShared(korvelBrowserInstallControllerProvider));
    const std::shared_ptr<browser::BrowserUpdateInboxHandler> updates = m_browserUpdates;
    co_await updates->handle(std::move(uri));
}

} // namespace korvel
