/*
 * Joins the desktop to the application: self-update, notifications, tray, shortcuts, colour
 * scheme, window, and the system's suspend and session signals. The shell gets small port objects
 * that hold a guarded pointer to the integration and look up its tray, window service or update
 * coordinator at each call. prepareShellNotifications sets up the notifications and the update
 * notifier, attachWindow makes the window service, and startAfterFirstFrame binds the shell and
 * starts the rest. The update checks come separately, as start-up steps.
 */
#include "app/desktop_integration.h"

#include "app/backend_update_check.h"

#include "app/start_steps.h"
#include "core/config/app_constants.h"
#include "core/config/brand_config.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/navigation/update_dialog_requests.h"
#include "core/network/backend_providers.h"
#include "core/network/error_reporter_service.h"
#include "core/network/network_monitor_service.h"
#include "core/network/shared_http_client.h"
#include "core/platform/desktop/platform_events.h"
#include "core/platform/hard_exit.h"
#include "core/platform/path_service.h"
#include "core/platform/process_exit.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/analytics/analytics_usage_events.h"
#include "core/services/app_update/app_update_check_service.h"
#include "core/services/app_update/auto_update_notifier.h"
#include "core/services/app_update/install_leases.h"
#include "core/services/app_update/release_server.h"
#include "core/services/app_update/update_install_ack_service.h"
#include "core/services/app_update/update_install_handoff.h"
#include "core/services/app_update/update_port_implementations.h"
#include "core/services/app_update/update_smoke_handoff.h"
#include "core/services/backend/backend_service.h"
#include "core/services/keyboard/keyboard_service.h"
#include "core/services/notifications/notification_service.h"
#include "core/services/notifications/notification_service_provider.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/services/session/session_marker.h"
#include "core/services/startup/startup_service.h"
#include "core/services/tray/tray_service.h"
#include "core/services/window/window_service.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/ui/main_window_host.h"
#include "core/update/app_update_check_coordinator.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/conversion/domain/conversion_providers.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "features/shell/presentation/self_update_port.h"
#include "features/shell/presentation/shell_tray.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/domain/support_providers.h"
#include "features/shell/presentation/shell_window.h"
#include "features/shell/presentation/update_ready_surfaces.h"
#include "features/shell/presentation/update_work_pause.h"
#include "features/shell/wiring/shell_container_ports.h"

#include <QApplication>
#include <QDir>
#include <QQuickWindow>
#include <QRandomGenerator>

namespace korvel {
namespace {

// Every text gets the application's name as a named argument, so a translation may use it without
// the caller's doing.
QString translated(const QString& key, const QStringList& positional = {})
{
    return AppLocalizations::tr(key, positional, {{QStringLiteral("appName"), AppLocalizations::appName()}});
}

// Sends what analytics still holds and closes the database before the
// installer replaces the program; each step is best effort.
QCoro::Task<> settleBeforeInstallExit(std::weak_ptr<AnalyticsService> analytics, CurrentValue<AppDatabase> database)
{
    // Each step has a try of its own, so a failed flush still lets the database close. If the
    // analytics service is already gone, only the close is left to do.
    try {
        if (const auto service = analytics.lock()) {
            auto flushing = service->flush();
            co_await std::move(flushing);
        }
    } catch (...) {
    }
    try {
        // Asking built() first keeps an exit from opening a database just to close it.
        if (database.built()) {
            auto closing = database()->close();
            co_await std::move(closing);
        }
    } catch (...) {
    }
}

// Before an install ends the process: analytics sent, the database closed
// and the session stamped as ended by the update.
class InstallExitSettling final : public UpdateExitSettling {
public:
    InstallExitSettling(std::weak_ptr<AnalyticsService> analytics, CurrentValue<AppDatabase> database)
        : m_analytics(std::move(analytics))
        , m_database(std::move(database)) {}

    // The coroutine takes both members by value, so its waits do not depend on this object.
    QCoro::Task<> beforeExit() override { return settleBeforeInstallExit(m_analytics, m_database); }
    void stampSessionEnded(const QString& reason) override { SessionMarker::instance().stampEnded(reason); }

private:
    // Weak, so that an object waiting for an install does not keep the analytics service alive.
    std::weak_ptr<AnalyticsService> m_analytics;
    CurrentValue<AppDatabase> m_database;
};

// The smoke run's end, logged before the process goes.
class LoggedSmokeExit final : public ProcessExit {
public:
    void exit(int code) override
    {
        appLogger().warning(QStringLiteral("Exit: the update smoke run ends the app (code %1)").arg(code));
        hardExit(code);
    }
};

} // namespace

// What the desktop reads of the container, each as it is when read: some
// at once, some after the first frame, the database only at an install.
struct DesktopIntegration::Reads {
    explicit Reads(ProviderContainer& container)
        : appUpdate(container, appUpdateProvider)
        , analytics(container, analyticsServiceProvider)
        , admission(container, processWorkAdmissionGateProvider)
        , preferences(container, sharedPreferencesProvider)
        , database(container, databaseProvider)
        , conversionNotices(container, conversionNoticesProvider)
        , notifications(container, notificationServiceProvider)
        , updateDialog(container, updateDialogRequestsProvider)
        , windowHost(container, mainWindowHostProvider)
        , backend(container, backendServiceProvider)
        , networkMonitor(container, networkMonitorServiceProvider)
        , errorReporter(container, errorReporterServiceProvider)
        , messagesPanel(container, messagesPanelProvider) {}

    CurrentValue<StateCell<std::optional<UpdateCheckResponse>>> appUpdate;
    CurrentValue<AnalyticsService> analytics;
    CurrentValue<ProcessWorkAdmissionGate> admission;
    CurrentValue<PreferenceStore> preferences;
    CurrentValue<AppDatabase> database;
    CurrentValue<ConversionNotices> conversionNotices;
    CurrentValue<NotificationService> notifications;
    CurrentValue<UpdateDialogRequests> updateDialog;
    CurrentValue<MainWindowHost> windowHost;
    CurrentValue<BackendService> backend;
    CurrentValue<NetworkMonitorService> networkMonitor;
    CurrentValue<ErrorReporterService> errorReporter;
    CurrentValue<MessagesPanelNotifier> messagesPanel;
};

DesktopIntegration::DesktopIntegration(ProviderContainer& container, Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_reads(std::make_unique<Reads>(container))
{
}

// Defined here, where Reads is complete, because unique_ptr needs the full type to delete it.
DesktopIntegration::~DesktopIntegration() = default;

// Gathers the notifier's options, makes it and ties it to the offer cell. It may throw, which
// prepareShellNotifications catches; m_updates is set only after the options are filled, so a
// throw before that leaves it null.
void DesktopIntegration::createUpdateNotifier()
{
    const BrandConfig& brand = BrandConfig::current();
    auto offer = m_reads->appUpdate();

    AutoUpdateNotifier::Options options;
    // Brands that do not retry keep the options' default. For the others the three delays, 5, 15
    // and 30 seconds, add up to 50 seconds.
    if (brand.retriesInterruptedAppUpdates())
        options.retryDelays = {std::chrono::seconds(5), std::chrono::seconds(15), std::chrono::seconds(30)};
    options.clock = m_options.clock;
    options.timers = m_options.timers;
    options.network = &SharedHttpClient::instance();
    // Worked out by the same call as in startUpdateChecks, so the check and the download extend
    // their trust in the same way.
    options.extraTrusted = ReleaseServer::fromEnvironment(brand.websiteUrl()).extraTrusted;
    // With a cache directory of /tmp/cache the store works in /tmp/cache/updates.
    options.files = std::make_shared<UpdateFileStore>(
        QDir(m_options.paths->applicationCacheDirectory()).filePath(QStringLiteral("updates")));
    options.brandName = brand.id();
    // The authority and the connection below share one cell, so an install is judged by the same
    // offer that steers the download.
    options.installAuthority = std::make_shared<CurrentOfferInstallAuthority>(offer);
    options.online = m_reads->networkMonitor();
    options.events = std::make_shared<AnalyticsUsageEvents>(m_reads->analytics());
    options.breadcrumbs = m_reads->errorReporter();
    options.handoffRecord = std::make_shared<PreferenceHandoffRecord>(
        m_reads->preferences(), AppConstants::version(), m_options.clock);
    options.installLeases = std::make_shared<GateInstallLeases>(m_reads->admission());
    options.handoff = std::make_shared<UpdateInstallHandoff>(linuxUpdateInstallPlatform(
        std::make_shared<InstallExitSettling>(m_reads->analytics(), m_reads->database), brand.websiteUrl()));
    m_updates = std::make_shared<AutoUpdateNotifier>(std::move(options));
    // The lambda must hold the notifier weakly: a strong pointer, kept in a connection to the
    // notifier itself, would stop it from ever being destroyed while the connection stands. The
    // offer is captured strongly, and that hold goes with the connection when the notifier is
    // destroyed.
    std::weak_ptr<AutoUpdateNotifier> updates = m_updates;
    connect(offer.get(), &StateNotifierBase::stateChanged, m_updates.get(), [updates, offer] {
        if (const auto notifier = updates.lock())
            notifier->reconcileDownloadOffer(offer->state());
    });
}

// Gives the conversions a way to show a notice. m_notifications must be set by now, as the
// callback copies it here.
void DesktopIntegration::bindConversionNotices()
{
    const std::weak_ptr<NotificationService> weakNotifications = m_notifications;
    m_reads->conversionNotices()->show =
        [weakNotifications](const QString& title, const QString& body, std::function<void()> onOpen) {
            // The callback lives in the container's notices and may be called after the service
            // has gone; the notice is then dropped.
            const std::shared_ptr<NotificationService> notifications = weakNotifications.lock();
            if (!notifications)
                return;
            // onOpen is a plain function while the service takes a coroutine for the click, so it
            // is wrapped in one that ends without waiting.
            detach(notifications->show(title, body, [onOpen]() -> QCoro::Task<> {
                onOpen();
                co_return;
            }),
                   notifications.get());
        };
}

// Has to run before selfUpdate(), which copies m_updates, and before the ready surfaces are used,
// since they call m_notifications without a check.
std::shared_ptr<ShellNotifications> DesktopIntegration::prepareShellNotifications()
{
    m_notifications = m_reads->notifications();
    bindConversionNotices();
    // The window service brings the window back where the user left it.
    QPointer<DesktopIntegration> owner(this);
    // A click before attachWindow, or after the integration is gone, does nothing.
    m_notifications->onNotificationClick = [owner]() -> QCoro::Task<> {
        if (owner && owner->m_window) {
            auto showing = owner->m_window->show();
            co_await std::move(showing);
        }
    };
    // The notifications are wired by this point, so a failure here costs the self-update alone.
    try {
        createUpdateNotifier();
    } catch (...) {
        // The application runs on without its self-update.
        appLogger().warning(QStringLiteral("Update: the self-update could not be set up"),
                            LogError(std::current_exception()));
    }
    return notificationsOver(m_notifications);
}

// The self-update on this desktop: the auto-update notifier's ready package
// against the current offer; without a notifier (its set-up failed) nothing
// is ready and nothing installs.
class DesktopIntegration::SelfUpdate final : public SelfUpdatePort {
public:
    SelfUpdate(QPointer<DesktopIntegration> desktop, std::weak_ptr<AutoUpdateNotifier> updates,
               std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> offer)
        : m_desktop(std::move(desktop))
        , m_updates(std::move(updates))
        , m_offer(std::move(offer))
    {
    }

    QCoro::Task<AppUpdateCheckOutcome> checkForUpdatesNow() override
    {
        // The coordinator exists only once the update_checks step has run; until then a check
        // asked for by hand answers failed at once.
        if (!m_desktop || !m_desktop->m_updateCoordinator)
            co_return AppUpdateCheckOutcome::failed;
        auto checking = m_desktop->m_updateCoordinator->checkNow();
        co_return co_await std::move(checking);
    }
    bool hasInstallAuthority() const override
    {
        // Judged afresh at each call from the notifier's state and the offer's, so a change in
        // either counts from the next question on.
        const auto notifier = m_updates.lock();
        return notifier && hasCurrentUpdateInstallAuthority(notifier->state(), m_offer->state());
    }
    bool offerMandatory() const override
    {
        const std::optional<UpdateCheckResponse>& offer = m_offer->state();
        return offer && offer->isMandatory;
    }
    // An empty string stands both for no notifier and for a notifier that has no version yet.
    QString readyVersion() const override
    {
        const auto notifier = m_updates.lock();
        return notifier ? notifier->state().version.value_or(QString()) : QString();
    }
    QString readyChecksum() const override
    {
        const auto notifier = m_updates.lock();
        return notifier ? notifier->state().expectedSha256.value_or(QString()) : QString();
    }
    // Watches the offer as well as the notifier, because hasInstallAuthority depends on both. Each
    // connection gets its own copy of onChange, and both end with the context.
    void watchUpdateState(QObject* context, std::function<void()> onChange) override
    {
        connect(m_offer.get(), &StateNotifierBase::stateChanged, context, onChange);
        if (const auto notifier = m_updates.lock())
            connect(notifier.get(), &AutoUpdateNotifier::stateChanged, context, onChange);
    }
    QCoro::Task<> installAndRestart() override
    {
        // The strong pointer keeps the notifier alive through the wait, even if the integration is
        // destroyed meanwhile.
        if (const auto notifier = m_updates.lock()) {
            auto installing = notifier->installAndRestart();
            co_await std::move(installing);
        }
    }

private:
    // The port is shared with its users and can outlive the integration, hence the guarded
    // pointer.
    QPointer<DesktopIntegration> m_desktop;
    std::weak_ptr<AutoUpdateNotifier> m_updates;
    std::shared_ptr<StateCell<std::optional<UpdateCheckResponse>>> m_offer;
};

// The tray's restart entry and the update-ready notification, whose
// restart goes through the shell's work pause.
class DesktopIntegration::ReadySurfaces final : public UpdateReadySurfaces {
public:
    explicit ReadySurfaces(QPointer<DesktopIntegration> desktop)
        : m_desktop(std::move(desktop))
    {
    }

    void setTrayReadyAction(bool enabled, bool visible) override
    {
        // Dropped while there is no tray: before startAfterFirstFrame, without a desktop session,
        // or in an application without widgets.
        if (m_desktop && m_desktop->m_tray)
            m_desktop->m_tray->updateReadyAction(enabled, visible);
    }
    QCoro::Task<bool> showReadyNotification() override
    {
        const QPointer<DesktopIntegration> self = m_desktop;
        // Until startAfterFirstFrame has set the shell, the notification's restart would have
        // nothing to act on, so none is shown and the answer is false.
        if (!self || !self->m_shell)
            co_return false;
        QPointer<AppScaffoldState> shell = self->m_shell;
        // The two actions run on a later click, so they carry guarded pointers of their own and do
        // not refer to this object.
        auto showing = self->m_notifications->showUpdateReady([self] { return openUpdateDialog(self); },
                                                              [shell] { return restartFromShell(shell); });
        co_return co_await std::move(showing);
    }
    void dismissReadyNotification() override
    {
        // Taken down by its fixed id, so nothing has to be kept from the showing.
        if (m_desktop)
            m_desktop->m_notifications->dismissIdentified(NotificationService::kUpdateReadyId);
    }

private:
    // The window to the front, then the update dialog over it.
    static QCoro::Task<> openUpdateDialog(QPointer<DesktopIntegration> desktop)
    {
        if (desktop && desktop->m_window) {
            auto presenting = desktop->m_window->show();
            co_await std::move(presenting);
        }
        // Checked again, since the integration may have gone while the window was being shown.
        // Without a window service the request is still made.
        if (desktop)
            desktop->m_reads->updateDialog()->request();
    }
    static QCoro::Task<> restartFromShell(QPointer<AppScaffoldState> shell)
    {
        if (shell)
            shell->restartAndUpdate();
        co_return;
    }

    QPointer<DesktopIntegration> m_desktop;
};

// The main window as the shell drives it: shown, hidden and minimized
// through the container's window, its place kept by the window service once
// the window is attached.
class DesktopIntegration::MainWindow final : public ShellWindow {
public:
    MainWindow(QPointer<DesktopIntegration> desktop, std::shared_ptr<MainWindowHost> host)
        : m_desktop(std::move(desktop))
        , m_host(std::move(host))
    {
    }

    // Goes to the host and not to the window service, so it does not depend on attachWindow.
    QCoro::Task<> show() override { return m_host->show(); }
    QCoro::Task<> hide() override
    {
        // The host may have no window at this moment; hiding is then a no-op, and so is minimizing
        // below.
        if (QQuickWindow* window = m_host->window())
            window->hide();
        co_return;
    }
    QCoro::Task<> minimize() override
    {
        if (QQuickWindow* window = m_host->window())
            window->showMinimized();
        co_return;
    }
    QCoro::Task<> saveState() override
    {
        // The frame has its own copy of the guard, so the wait does not rely on this object.
        // Before attachWindow there is no window service and nothing is saved.
        const QPointer<DesktopIntegration> desktop = m_desktop;
        if (desktop && desktop->m_window) {
            auto saving = desktop->m_window->saveWindowState();
            co_await std::move(saving);
        }
    }
    void saveStateSoon() override
    {
        if (m_desktop && m_desktop->m_window)
            m_desktop->m_window->saveWindowStateDebounced();
    }

private:
    QPointer<DesktopIntegration> m_desktop;
    std::shared_ptr<MainWindowHost> m_host;
};

// The tray icon, when the desktop shows one.
class DesktopIntegration::Tray final : public ShellTray {
public:
    explicit Tray(QPointer<DesktopIntegration> desktop)
        : m_desktop(std::move(desktop))
    {
    }

    QCoro::Task<> updateDownloadStatus(int activeDownloads, int otherWork) override
    {
        if (m_desktop && m_desktop->m_tray)
            m_desktop->m_tray->updateDownloadStatus(activeDownloads, otherWork);
        co_return;
    }
    QCoro::Task<bool> canHideWindow() override
    {
        // False without a tray: a hidden window would have no icon to bring it back.
        co_return m_desktop && m_desktop->m_tray && m_desktop->m_tray->canHideWindow();
    }

private:
    QPointer<DesktopIntegration> m_desktop;
};

// May be called before the tray is made, as the port looks up m_tray at each call.
std::shared_ptr<ShellTray> DesktopIntegration::shellTray()
{
    return std::make_shared<Tray>(this);
}

std::shared_ptr<ShellWindow> DesktopIntegration::shellWindow()
{
    // The host is taken now and kept by the port; the window service is looked up at each call.
    return std::make_shared<MainWindow>(this, m_reads->windowHost());
}

std::shared_ptr<SelfUpdatePort> DesktopIntegration::selfUpdate()
{
    // m_updates is copied as it stands, so a port made before prepareShellNotifications would have
    // no notifier for its whole life.
    return std::make_shared<SelfUpdate>(this, m_updates, m_reads->appUpdate());
}

std::shared_ptr<UpdateReadySurfaces> DesktopIntegration::updateReadySurfaces()
{
    return std::make_shared<ReadySurfaces>(this);
}

// Makes the window service as a child of this object. The tray, the shortcuts and the notification
// click check m_window at each use, so they may be wired before or after this.
void DesktopIntegration::attachWindow(QQuickWindow* window, bool startHidden)
{
    auto preferences = m_reads->preferences();
    m_window = new WindowService(qtWindowManager(window), preferences, m_options.timers, AppConstants::appName(), this);
    // Initialization is a coroutine and may still be running when this method returns.
    detach(m_window->initialize(startHidden), this);
}

// Gives the update notifier its two hooks into the shell and, in a desktop session, starts the
// tray, the shortcuts, the colour scheme and the system signals. The hooks are set before the
// session is looked at, so a process without a desktop session, such as a smoke run, has them too.
void DesktopIntegration::startAfterFirstFrame(AppScaffoldState* shell)
{
    m_shell = shell;
    if (m_updates) {
        // The notifier may ask after the shell has gone; it then gets a default-made lease instead
        // of a call into a dead object.
        m_updates->installAdmission = [shell = QPointer<AppScaffoldState>(shell)]() -> QCoro::Task<AdmissionLease> {
            if (!shell)
                co_return AdmissionLease();
            auto admitting = shell->updateInstallAdmission();
            co_return co_await std::move(admitting);
        };
        // Work paused for an install that then failed is taken up again. The shell may be gone by
        // then or have no work pause, and then there is nothing to resume.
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
    // logind is a system service and is heard on the system bus, unlike the desktop portal, which
    // followColorScheme reaches on the session bus.
    m_logind = new LogindEvents(QDBusConnection::systemBus(), this);
    QPointer<AppScaffoldState> guarded(shell);
    // Only resume and suspend are acted on; any other event is ignored.
    connect(m_logind, &LogindEvents::powerEvent, this, [guarded](const QString& event) {
        if (!guarded)
            return;
        if (event == QLatin1String("resume"))
            guarded->onApplicationResumed();
        else if (event == QLatin1String("suspend"))
            guarded->onSystemSuspend();
    });
    // The log line and the stamp come before the look at the shell, so the session's end is
    // recorded even when the shell is gone. A reason of "shutdown" is stamped as
    // "session_end:shutdown". The quit is detached, because a signal handler cannot wait for it.
    connect(m_logind, &LogindEvents::sessionEnding, this, [guarded](const QString& reason) {
        appLogger().warning(QStringLiteral("Quit: close requested (Linux ") + reason + QLatin1Char(')'));
        SessionMarker::instance().stampEnded(QStringLiteral("session_end:") + reason);
        if (guarded)
            detach(guarded->quitForSessionEnd(), guarded.data());
    });
}

// Adds to the lists it is given and replaces nothing. The steps call back into this object, so the
// work itself happens when the start-up runs them, not here.
void DesktopIntegration::addStartupSteps(StartupSteps& steps)
{
    // One of the self-update's steps, which the desktop carries out while it lives.
    const auto step = [this](QString name, void (DesktopIntegration::*action)()) {
        return std::make_shared<MemberStartStep<DesktopIntegration, void>>(std::move(name), this, action, this);
    };
    // Smoke mode is asked for by a variable and switches together, so it
    // runs in any process that has them.
    if (UpdateSmokeRequest::parse(m_options.arguments, qEnvironmentVariable("KORVEL_UPDATE_SMOKE")))
        steps.delayed.push_back(step(QStringLiteral("update_smoke"), &DesktopIntegration::runUpdateSmoke));
    // Without a session update_checks is not added, so m_updateCoordinator stays null and
    // checkForUpdatesNow answers failed.
    if (!m_options.desktopSession)
        return;
    // The previous install is listed for settling ahead of the new checks.
    steps.local.push_back(
        step(QStringLiteral("pending_update_install"), &DesktopIntegration::reconcilePendingUpdateInstall));
    steps.local.push_back(step(QStringLiteral("update_checks"), &DesktopIntegration::startUpdateChecks));
}

// Makes the tray and wires its entries to the shell. Where it returns early m_tray stays null,
// which the tray port and the ready surfaces take as no tray.
void DesktopIntegration::startTray(AppScaffoldState* shell)
{
    // The tray's menu is a widget: only a widgets application has one.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // A brand with the id "demo" gets the icon brands/demo/logo_mark.png from the program's
    // resources.
    const QString icon = QStringLiteral(":/qt/qml/Korvel/App/assets/brands/") + BrandConfig::current().id()
                         + QStringLiteral("/logo_mark.png");
    // The closures below capture a bare this; they ask this marker first, so that none uses a
    // member after the integration is gone.
    const Lifetime life(this);
    m_tray = new TrayService(
        systemTrayIcon(), icon, AppConstants::appName(), [](const QString& key) { return translated(key); },
        [](const QString& key, qint64 count) {
            // The count goes in twice: as a number that chooses the plural form and as text for
            // the placeholder, so 3 picks the form for three and is shown as "3".
            return AppLocalizations::trPlural(key, count,
                                              {{QStringLiteral("appName"), AppLocalizations::appName()},
                                               {QStringLiteral("count"), QString::number(count)}});
        },
        [this, life]() -> QCoro::Task<> {
            if (life && m_window) {
                auto showing = m_window->show();
                co_await std::move(showing);
            }
        },
        this);
    // The shell has a life apart from the tray's, so each entry checks it at the click and does
    // nothing once it is gone.
    QPointer<AppScaffoldState> guarded(shell);
    m_tray->onNewDownload = [guarded] {
        if (guarded)
            guarded->navigateToHome();
    };
    m_tray->onShowDownloads = [guarded] {
        if (guarded)
            guarded->navigateToAllDownloads();
    };
    // The panel, or the support screen while messages are off.
    m_tray->onMessageTeam = [this, life] {
        if (life)
            m_reads->messagesPanel()->open();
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
        // The text tells quitNow where the request came from; the keyboard shortcut passes its
        // own.
        if (guarded)
            guarded->quitNow(QStringLiteral("tray menu"));
        co_return;
    };
    // Comes after every callback is set, so nothing it sets going can find one missing.
    m_tray->initialize();
}

// Wires the shortcuts to the shell and the window. Those made by the helper below rest while
// m_screenShortcutsHeld is set; quit, minimize and close-tab do not look at it and work
// regardless.
void DesktopIntegration::startKeyboard(AppScaffoldState* shell)
{
    m_keyboard = new KeyboardService(applicationHotkeys(this), this);
    QPointer<AppScaffoldState> guarded(shell);
    const Lifetime life(this);
    // Turns a shell method without arguments into a hook. The checks sit in the inner lambda, so
    // they are made at each key press: a hold set or lifted after the wiring counts at the next
    // press.
    const auto call = [this, life, guarded](void (AppScaffoldState::*method)()) -> KeyboardService::Hook {
        return [this, life, guarded, method]() -> QCoro::Task<> {
            if (life && guarded && !m_screenShortcutsHeld)
                (guarded.data()->*method)();
            co_return;
        };
    };
    m_keyboard->onQuit = [guarded]() -> QCoro::Task<> {
        if (guarded)
            guarded->quitNow(QStringLiteral("keyboard shortcut"));
        co_return;
    };
    m_keyboard->minimizeWindow = [this, life]() -> QCoro::Task<> {
        if (life && m_window) {
            auto minimizing = m_window->minimize();
            co_await std::move(minimizing);
        }
    };
    m_keyboard->onFind = call(&AppScaffoldState::findInBrowserOrSearch);
    // One key with two meanings: if the shell closes a browser tab, the key's work is done. With
    // no tab closed, or with the shell gone, the window is minimized instead.
    m_keyboard->onCloseTabOrMinimize = [this, life, guarded]() -> QCoro::Task<> {
        if (guarded && guarded->closeBrowserTab())
            co_return;
        if (life && m_window) {
            auto minimizing = m_window->minimize();
            co_await std::move(minimizing);
        }
    };
    m_keyboard->onNewDownload = call(&AppScaffoldState::navigateToHome);
    m_keyboard->onOpenSettings = call(&AppScaffoldState::navigateToSettings);
    m_keyboard->onPasteUrlAndStart = call(&AppScaffoldState::pasteUrlAndStart);
    m_keyboard->onOpenPlayer = call(&AppScaffoldState::navigateToAllDownloads);
    m_keyboard->onPauseAll = call(&AppScaffoldState::pauseAllDownloads);
    m_keyboard->onResumeAll = call(&AppScaffoldState::resumeAllDownloads);
    m_keyboard->onTogglePip = call(&AppScaffoldState::togglePip);
    // As with the tray, the hooks are all in place before this call.
    m_keyboard->initialize();
}

// The system theme mode follows the desktop portal's light or dark preference.
void DesktopIntegration::followColorScheme(AppScaffoldState* shell)
{
    m_colorScheme = new PortalColorScheme(QDBusConnection::sessionBus(), this);
    QPointer<AppScaffoldState> guarded(shell);
    // An empty optional is handed on as it is, so the shell can tell no preference from a light
    // one.
    connect(m_colorScheme, &PortalColorScheme::changed, this, [guarded](std::optional<bool> prefersDark) {
        if (guarded)
            guarded->setSystemPrefersDark(prefersDark);
    });
    // The current preference is asked for after the signal is connected, so the first answer is
    // not missed.
    detach(m_colorScheme->refresh(), this);
}

// Makes the check service and the coordinator that runs it on the timers. It runs as the
// update_checks step, after which checks by hand work too.
void DesktopIntegration::startUpdateChecks()
{
    const BrandConfig& brand = BrandConfig::current();
    AppUpdateCheckService::Options options;
    // An unknown version is left at the options' default and not passed on as if it were real.
    if (AppConstants::installedVersionKnown())
        options.installedVersion = AppConstants::version();
    // The check holds the backend weakly, so it does not keep the service alive.
    options.backend = std::make_shared<BackendUpdateCheck>(m_reads->backend());
    options.network = &SharedHttpClient::instance();
    const ReleaseServer releases = ReleaseServer::fromEnvironment(brand.websiteUrl());
    options.manifestUrl = releases.manifestUrl(brand.id());
    options.extraTrusted = releases.extraTrusted;
    // The notifier and the SelfUpdate port hold this same cell, so an offer stored in it reaches
    // them through its stateChanged.
    options.offer = m_reads->appUpdate();
    options.notifier = m_updates;
    options.events = std::make_shared<AnalyticsUsageEvents>(m_reads->analytics());
    m_updateCheck = std::make_unique<AppUpdateCheckService>(std::move(options));

    AppUpdateCheckService* check = m_updateCheck.get();
    // bounded(61) excludes its limit and gives 0 to 60, so the jitter is at most one minute. It
    // keeps many installations from asking at the same moment.
    const auto jitter = std::chrono::seconds(QRandomGenerator::global()->bounded(61));
    // The lambda holds a bare pointer, so m_updateCheck must stay alive for as long as the
    // coordinator may call it.
    m_updateCoordinator = std::make_unique<AppUpdateCheckCoordinator>(
        [check] { return check->performUpdateCheck(); }, jitter, m_options.timers);
    m_updateCoordinator->start();
}

// Whether the previous run's install took.
void DesktopIntegration::reconcilePendingUpdateInstall()
{
    // Both functions below can be called after this method has returned, so they hold the service
    // weakly. Once it is gone, flush answers false and track does nothing.
    std::weak_ptr<AnalyticsService> analytics = m_reads->analytics();
    auto preferences = m_reads->preferences();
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
    // These are the same preferences that the handoff record in createUpdateNotifier gets, which
    // is how one run's install can be known to the next.
    detach(UpdateInstallAckService::reconcileOnStartup(preferences, AppConstants::version(), flush, track), this);
}

// Parses the request again, as addStartupSteps only asked whether there is one. Without a
// notifier, because its set-up failed, there is nothing to try out and the step ends.
void DesktopIntegration::runUpdateSmoke()
{
    const auto smoke = UpdateSmokeRequest::parse(m_options.arguments, qEnvironmentVariable("KORVEL_UPDATE_SMOKE"));
    if (!smoke || !m_updates)
        return;
    UpdateSmokeHandoff::Ports ports;
    // A bare pointer: this object holds the notifier, which has to live through the detached run.
    ports.notifier = m_updates.get();
    ports.runningVersion = AppConstants::version();
    ports.offer = m_reads->appUpdate();
    // The leases come from the same admission gate as those of the notifier, so the smoke run is
    // admitted alongside other work as a normal install is.
    ports.installLeases = std::make_shared<GateInstallLeases>(m_reads->admission());
    ports.exit = std::make_shared<LoggedSmokeExit>();
    detach(UpdateSmokeHandoff::run(ports, *smoke), this);
}

} // namespace korvel
