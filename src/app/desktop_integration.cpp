#include "app/desktop_integration.h"

#include "core/config/app_constants.h"
#include "core/config/brand_config.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "features/conversion/data/conversion_providers.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/network/backend_providers.h"
#include "core/network/shared_http_client.h"
#include "core/platform/desktop/platform_events.h"
#include "core/platform/hard_exit.h"
#include "core/platform/path_service.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/app_update/app_update_check_service.h"
#include "core/services/app_update/auto_update_notifier.h"
#include "core/services/app_update/release_server.h"
#include "core/services/app_update/update_install_ack_service.h"
#include "core/services/app_update/update_install_handoff.h"
#include "core/services/app_update/update_smoke_handoff.h"
#include "core/services/backend/backend_service.h"
#include "core/services/keyboard/keyboard_service.h"
#include "core/services/notifications/desktop_notifications.h"
#include "core/services/notifications/notification_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/session/session_marker.h"
#include "core/services/startup/startup_service.h"
#include "core/services/tray/tray_service.h"
#include "core/services/window/window_service.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/update/app_update_check_coordinator.h"
#include "core/utils/async/detach.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "features/shell/presentation/update_work_pause.h"
#include "features/shell/presentation/shell_services.h"

#include <QApplication>
#include <QDir>
#include <QQuickWindow>
#include <QRandomGenerator>

namespace korvel {
namespace {

QString translated(const QString& key, const QStringList& positional = {})
{
    return AppLocalizations::tr(key, positional, {{QStringLiteral("appName"), AppLocalizations::appName()}});
}

// Sends what analytics still holds and closes the database before the
// installer replaces the program; each step is best effort.
QCoro::Task<> settleBeforeInstallExit(std::weak_ptr<AnalyticsService> analytics, ProviderContainer* container)
{
    try {
        if (const auto service = analytics.lock()) {
            auto flushing = service->flush();
            co_await std::move(flushing);
        }
    } catch (...) {
    }
    try {
        if (container->exists(databaseProvider)) {
            auto closing = container->read(databaseProvider).close();
            co_await std::move(closing);
        }
    } catch (...) {
    }
}

} // namespace

DesktopIntegration::DesktopIntegration(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

DesktopIntegration::~DesktopIntegration() = default;

void DesktopIntegration::createUpdateNotifier()
{
    ProviderContainer& container = *m_options.container;
    const BrandConfig& brand = BrandConfig::current();
    auto offer = container.readShared(appUpdateProvider);
    std::weak_ptr<AnalyticsService> analytics = container.readShared(analyticsServiceProvider);
    std::weak_ptr<ProcessWorkAdmissionGate> gate = container.readShared(processWorkAdmissionGateProvider);
    auto preferences = container.readShared(sharedPreferencesProvider);
    auto clock = m_options.clock;
    auto track = [analytics](const QString& name, const QVariantMap& properties) {
        if (const auto service = analytics.lock())
            service->track(name, properties);
    };

    AutoUpdateNotifier::Options options;
    if (brand.retriesInterruptedAppUpdates())
        options.retryDelays = {std::chrono::seconds(5), std::chrono::seconds(15), std::chrono::seconds(30)};
    options.clock = m_options.clock;
    options.timers = m_options.timers;
    options.network = &SharedHttpClient::instance();
    options.extraTrusted = ReleaseServer::fromEnvironment(brand.websiteUrl()).extraTrusted;
    options.files = std::make_shared<UpdateFileStore>(
        QDir(m_options.paths->applicationCacheDirectory()).filePath(QStringLiteral("updates")));
    options.brandName = brand.id();
    options.installAuthority = [offer](const UpdateState& state) {
        return hasCurrentUpdateInstallAuthority(state, offer->state());
    };
    options.onDownloadStarted = [track](const QString& version, const QString& source) {
        track(updateDownloadStartedEvent(source), {{QStringLiteral("version"), version}, {QStringLiteral("source"), source}});
    };
    options.trackEvent = track;
    options.onHandoffStarted = [preferences, clock](QString version, QString source) {
        return UpdateInstallAckService::markHandoffStarted(preferences, AppConstants::version(), source, version,
                                                           clock->now());
    };
    options.acquireInstallLease = [gate]() -> AdmissionLease {
        const auto held = gate.lock();
        return held ? held->tryAcquireInstall() : AdmissionLease();
    };
    ProviderContainer* containerPointer = m_options.container;
    auto beforeExit = [analytics, containerPointer] { return settleBeforeInstallExit(analytics, containerPointer); };
    options.handoff = std::make_shared<UpdateInstallHandoff>(linuxUpdateInstallPlatform(
        beforeExit, [](const QString& reason) { SessionMarker::instance().stampEnded(reason); }, [] { hardExit(0); },
        brand.websiteUrl()));
    m_updates = std::make_shared<AutoUpdateNotifier>(std::move(options));
    std::weak_ptr<AutoUpdateNotifier> updates = m_updates;
    connect(offer.get(), &StateNotifierBase::stateChanged, m_updates.get(), [updates, offer] {
        if (const auto notifier = updates.lock())
            notifier->reconcileDownloadOffer(offer->state());
    });
}

void DesktopIntegration::bindConversionNotices()
{
    QPointer<NotificationService> notifications(m_notifications);
    m_options.container->read(conversionNoticesProvider).show =
        [notifications](const QString& title, const QString& body, std::function<void()> onOpen) {
            if (!notifications)
                return;
            detach(notifications->show(title, body, [onOpen]() -> QCoro::Task<> {
                onOpen();
                co_return;
            }),
                   notifications);
        };
}

void DesktopIntegration::prepareShellServices(ShellServices& services)
{
    auto desktop = std::make_shared<DBusDesktopNotifications>(AppLocalizations::appName(),
                                                              BrandConfig::current().applicationId());
    m_notifications = new NotificationService(
        desktop, [](const QString& key, const QStringList& positional) { return translated(key, positional); }, {},
        this);
    m_notifications->initialize();
    bindConversionNotices();
    m_notifications->onNotificationClick = [this]() -> QCoro::Task<> {
        if (m_window) {
            auto showing = m_window->show();
            co_await std::move(showing);
        }
    };
    try {
        createUpdateNotifier();
    } catch (...) {
        // The application runs on without its self-update.
        appLogger().warning(QStringLiteral("Update: the self-update could not be set up"),
                            LogError(std::current_exception()));
    }

    QPointer<DesktopIntegration> self(this);
    services.saveWindowState = [self]() -> QCoro::Task<> {
        if (self && self->m_window) {
            auto saving = self->m_window->saveWindowState();
            co_await std::move(saving);
        }
    };
    services.saveWindowStateDebounced = [self] {
        if (self && self->m_window)
            self->m_window->saveWindowStateDebounced();
    };
    services.trayCanHideWindow = [self]() -> QCoro::Task<bool> { co_return self && self->m_tray && self->m_tray->canHideWindow(); };
    services.trayUpdateDownloadStatus = [self](int downloads, int other) -> QCoro::Task<> {
        if (self && self->m_tray)
            self->m_tray->updateDownloadStatus(downloads, other);
        co_return;
    };
    const auto readyAction = [self](bool enabled, bool visible) {
        if (self && self->m_tray)
            self->m_tray->updateReadyAction(enabled, visible);
    };
    services.trayUpdateReadyAction = readyAction;
    services.update.trayUpdateReadyAction = readyAction;
    services.notify = [self](QString title, QString body) -> QCoro::Task<> {
        if (!self)
            co_return;
        auto showing = self->m_notifications->show(std::move(title), std::move(body));
        co_await std::move(showing);
    };
    services.update.showUpdateReadyNotification = [self]() -> QCoro::Task<bool> {
        if (!self || !self->m_shell)
            co_return false;
        QPointer<AppScaffoldState> shell = self->m_shell;
        auto showing = self->m_notifications->showUpdateReady(
            [self]() -> QCoro::Task<> {
                if (self && self->m_window) {
                    auto presenting = self->m_window->show();
                    co_await std::move(presenting);
                }
            },
            [shell]() -> QCoro::Task<> {
                if (shell)
                    shell->restartAndUpdate();
                co_return;
            });
        co_return co_await std::move(showing);
    };
    services.update.dismissUpdateReadyNotification = [self] {
        if (self)
            self->m_notifications->dismissIdentified(NotificationService::kUpdateReadyId);
    };
    std::weak_ptr<AutoUpdateNotifier> updates = m_updates;
    auto offer = m_options.container->readShared(appUpdateProvider);
    services.update.hasInstallAuthority = [updates, offer] {
        const auto notifier = updates.lock();
        return notifier && hasCurrentUpdateInstallAuthority(notifier->state(), offer->state());
    };
    services.update.watchUpdateState = [updates, offer](QObject* context, std::function<void()> onChange) {
        connect(offer.get(), &StateNotifierBase::stateChanged, context, onChange);
        if (const auto notifier = updates.lock())
            connect(notifier.get(), &AutoUpdateNotifier::stateChanged, context, onChange);
    };
    services.update.readyVersion = [updates] {
        const auto notifier = updates.lock();
        return notifier ? notifier->state().version.value_or(QString()) : QString();
    };
    services.update.readyChecksum = [updates] {
        const auto notifier = updates.lock();
        return notifier ? notifier->state().expectedSha256.value_or(QString()) : QString();
    };
    services.update.installAndRestart = [updates]() -> QCoro::Task<> {
        if (const auto notifier = updates.lock()) {
            auto installing = notifier->installAndRestart();
            co_await std::move(installing);
        }
    };
    services.update.checkForUpdatesNow = [self]() -> QCoro::Task<> {
        if (self && self->m_updateCoordinator) {
            auto checking = self->m_updateCoordinator->checkNow();
            co_await std::move(checking);
        }
    };
}

void DesktopIntegration::attachWindow(QQuickWindow* window, bool startHidden)
{
    auto preferences = m_options.container->readShared(sharedPreferencesProvider);
    m_window = new WindowService(qtWindowManager(window), preferences, m_options.timers, AppConstants::appName(), this);
    detach(m_window->initialize(startHidden), this);
}

void DesktopIntegration::startAfterFirstFrame(AppScaffoldState* shell)
{
    m_shell = shell;
    if (m_updates) {
        m_updates->installAdmission = [shell = QPointer<AppScaffoldState>(shell)]() -> QCoro::Task<AdmissionLease> {
            if (!shell)
                co_return AdmissionLease();
            auto admitting = shell->updateInstallAdmission();
            co_return co_await std::move(admitting);
        };
        m_updates->resumeWorkAfterFailedInstall = [shell = QPointer<AppScaffoldState>(shell)]() -> QCoro::Task<> {
            if (!shell || !shell->updateWorkPause())
                co_return;
            auto resuming = shell->updateWorkPause()->resumeWorkPausedForUpdate();
            co_await std::move(resuming);
        };
    }
    if (!m_options.desktopSession)
        return;
    startTray(shell);
    startKeyboard(shell);
    followColorScheme(shell);
    m_logind = new LogindEvents(QDBusConnection::systemBus(), this);
    QPointer<AppScaffoldState> guarded(shell);
    connect(m_logind, &LogindEvents::powerEvent, this, [guarded](const QString& event) {
        if (!guarded)
            return;
        if (event == QLatin1String("resume"))
            guarded->onApplicationResumed();
        else if (event == QLatin1String("suspend"))
            guarded->onSystemSuspend();
    });
    connect(m_logind, &LogindEvents::sessionEnding, this, [guarded](const QString& reason) {
        appLogger().warning(QStringLiteral("Quit: close requested (Linux ") + reason + QLatin1Char(')'));
        SessionMarker::instance().stampEnded(QStringLiteral("session_end:") + reason);
        if (guarded)
            detach(guarded->quitForSessionEnd(), guarded.data());
    });
}

void DesktopIntegration::fillStartupHooks(StartupHooks& hooks)
{
    QPointer<DesktopIntegration> self(this);
    // Smoke mode is asked for by a variable and switches together, so it
    // runs in any process that has them.
    const bool smoke =
        UpdateSmokeRequest::parse(m_options.arguments, qEnvironmentVariable("KORVEL_UPDATE_SMOKE")).has_value();
    hooks.hasUpdateSmokeRequest = [smoke] { return smoke; };
    hooks.runUpdateSmoke = [self] {
        if (self)
            self->runUpdateSmoke();
    };
    if (!m_options.desktopSession)
        return;
    hooks.reconcilePendingUpdateInstall = [self] {
        if (self)
            self->reconcilePendingUpdateInstall();
    };
    hooks.startUpdateChecks = [self] {
        if (self)
            self->startUpdateChecks();
    };
}

void DesktopIntegration::startTray(AppScaffoldState* shell)
{
    // The tray's menu is a widget: only a widgets application has one.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const QString icon = QStringLiteral(":/qt/qml/Korvel/App/assets/brands/") + BrandConfig::current().id()
                         + QStringLiteral("/logo_mark.png");
    QPointer<DesktopIntegration> self(this);
    m_tray = new TrayService(
        systemTrayIcon(), icon, AppConstants::appName(), [](const QString& key) { return translated(key); },
        [](const QString& key, qint64 count) {
            return AppLocalizations::trPlural(key, count,
                                              {{QStringLiteral("appName"), AppLocalizations::appName()},
                                               {QStringLiteral("count"), QString::number(count)}});
        },
        [self]() -> QCoro::Task<> {
            if (self && self->m_window) {
                auto showing = self->m_window->show();
                co_await std::move(showing);
            }
        },
        this);
    QPointer<AppScaffoldState> guarded(shell);
    m_tray->onNewDownload = [guarded] {
        if (guarded)
            guarded->navigateToHome();
    };
    m_tray->onShowDownloads = [guarded] {
        if (guarded)
            guarded->navigateToAllDownloads();
    };
    m_tray->onOpenSettings = [guarded] {
        if (guarded)
            guarded->navigateToSettings();
    };
    m_tray->onRestartAndUpdate = [guarded]() -> QCoro::Task<> {
        if (guarded)
            guarded->restartAndUpdate();
        co_return;
    };
    m_tray->onQuit = [guarded]() -> QCoro::Task<> {
        if (guarded)
            guarded->quitNow(QStringLiteral("tray menu"));
        co_return;
    };
    m_tray->initialize();
}

void DesktopIntegration::startKeyboard(AppScaffoldState* shell)
{
    m_keyboard = new KeyboardService(applicationHotkeys(this), this);
    QPointer<AppScaffoldState> guarded(shell);
    QPointer<DesktopIntegration> self(this);
    const auto call = [guarded](void (AppScaffoldState::*method)()) -> KeyboardService::Hook {
        return [guarded, method]() -> QCoro::Task<> {
            if (guarded)
                (guarded.data()->*method)();
            co_return;
        };
    };
    m_keyboard->onQuit = [guarded]() -> QCoro::Task<> {
        if (guarded)
            guarded->quitNow(QStringLiteral("keyboard shortcut"));
        co_return;
    };
    m_keyboard->minimizeWindow = [self]() -> QCoro::Task<> {
        if (self && self->m_window) {
            auto minimizing = self->m_window->minimize();
            co_await std::move(minimizing);
        }
    };
    m_keyboard->onFind = call(&AppScaffoldState::focusSearch);
    m_keyboard->onNewDownload = call(&AppScaffoldState::navigateToHome);
    m_keyboard->onOpenSettings = call(&AppScaffoldState::navigateToSettings);
    m_keyboard->onPasteUrlAndStart = call(&AppScaffoldState::pasteUrlAndStart);
    m_keyboard->onOpenPlayer = call(&AppScaffoldState::navigateToAllDownloads);
    m_keyboard->onPauseAll = call(&AppScaffoldState::pauseAllDownloads);
    m_keyboard->onResumeAll = call(&AppScaffoldState::resumeAllDownloads);
    m_keyboard->onTogglePip = call(&AppScaffoldState::togglePip);
    m_keyboard->initialize();
}

// The system theme mode follows the desktop portal's light or dark preference.
void DesktopIntegration::followColorScheme(AppScaffoldState* shell)
{
    m_colorScheme = new PortalColorScheme(QDBusConnection::sessionBus(), this);
    QPointer<AppScaffoldState> guarded(shell);
    connect(m_colorScheme, &PortalColorScheme::changed, this, [guarded](std::optional<bool> prefersDark) {
        if (guarded)
            guarded->setSystemPrefersDark(prefersDark);
    });
    detach(m_colorScheme->refresh(), this);
}

void DesktopIntegration::startUpdateChecks()
{
    ProviderContainer& container = *m_options.container;
    const BrandConfig& brand = BrandConfig::current();
    std::weak_ptr<BackendService> backend = container.readShared(backendServiceProvider);
    std::weak_ptr<AnalyticsService> analytics = container.readShared(analyticsServiceProvider);
    AppUpdateCheckService::Options options;
    if (AppConstants::installedVersionKnown())
        options.installedVersion = AppConstants::version();
    options.checkUpdate = [backend](QString version) -> QCoro::Task<Result<UpdateCheckResponse>> {
        const auto service = backend.lock();
        if (!service)
            co_return Result<UpdateCheckResponse>::failure(std::runtime_error("the backend is gone"));
        auto asking = service->checkUpdate(version);
        co_return co_await std::move(asking);
    };
    options.network = &SharedHttpClient::instance();
    const ReleaseServer releases = ReleaseServer::fromEnvironment(brand.websiteUrl());
    options.manifestUrl = releases.manifestUrl(brand.id());
    options.extraTrusted = releases.extraTrusted;
    options.offer = container.readShared(appUpdateProvider);
    options.notifier = m_updates;
    options.track = [analytics](const QString& name, const QVariantMap& properties) {
        if (const auto service = analytics.lock())
            service->track(name, properties);
    };
    m_updateCheck = std::make_unique<AppUpdateCheckService>(std::move(options));

    AppUpdateCheckService* check = m_updateCheck.get();
    const auto jitter = std::chrono::seconds(QRandomGenerator::global()->bounded(61));
    m_updateCoordinator = std::make_unique<AppUpdateCheckCoordinator>(
        [check] { return check->performUpdateCheck(); }, jitter, m_options.timers);
    m_updateCoordinator->start();
}

// Whether the previous run's install took.
void DesktopIntegration::reconcilePendingUpdateInstall()
{
    ProviderContainer& container = *m_options.container;
    std::weak_ptr<AnalyticsService> analytics = container.readShared(analyticsServiceProvider);
    auto preferences = container.readShared(sharedPreferencesProvider);
    auto flush = [analytics]() -> QCoro::Task<bool> {
        const auto service = analytics.lock();
        if (!service)
            co_return false;
        auto flushing = service->flush();
        co_return co_await std::move(flushing);
    };
    auto track = [analytics](const QString& name, const QVariantMap& properties) {
        if (const auto service = analytics.lock())
            service->track(name, properties);
    };
    detach(UpdateInstallAckService::reconcileOnStartup(preferences, AppConstants::version(), flush, track), this);
}

void DesktopIntegration::runUpdateSmoke()
{
    const auto smoke = UpdateSmokeRequest::parse(m_options.arguments, qEnvironmentVariable("KORVEL_UPDATE_SMOKE"));
    if (!smoke || !m_updates)
        return;
    ProviderContainer& container = *m_options.container;
    UpdateSmokeHandoff::Ports ports;
    ports.notifier = m_updates.get();
    ports.runningVersion = AppConstants::version();
    auto offer = container.readShared(appUpdateProvider);
    ports.publishOffer = [offer](UpdateCheckResponse response) { offer->set(response); };
    std::weak_ptr<ProcessWorkAdmissionGate> gate = container.readShared(processWorkAdmissionGateProvider);
    ports.acquireInstallLease = [gate]() -> AdmissionLease {
        const auto held = gate.lock();
        return held ? held->tryAcquireInstall() : AdmissionLease();
    };
    ports.exitProcess = [](int code) { hardExit(code); };
    detach(UpdateSmokeHandoff::run(ports, *smoke), this);
}

} // namespace korvel
