#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class QQuickWindow;

namespace korvel {

class AppScaffoldState;
class AppUpdateCheckCoordinator;
class AppUpdateCheckService;
class AutoUpdateNotifier;
class KeyboardService;
class LogindEvents;
class NotificationService;
class PortalColorScheme;
class PathService;
class SelfUpdatePort;
class ShellTray;
class ShellWindow;
class UpdateReadySurfaces;
class ProviderContainer;
class TrayService;
class WindowService;
class ShellNotifications;
struct StartupSteps;

// The desktop around the main window on Linux: the window's saved geometry,
// notifications, the tray, shortcuts by key position, logind's power and
// shutdown signals, and the self-update from the check to the install.
class DesktopIntegration final : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<PathService> paths;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerSource> timers;
        QStringList arguments;
        // The desktop's own services (tray, shortcuts, logind, the update
        // checks); off where tests run the start-up.
        bool desktopSession = false;
    };

    // The container's values are read as the desktop uses them.
    DesktopIntegration(ProviderContainer& container, Options options, QObject* parent = nullptr);
    ~DesktopIntegration() override;

    // Before the first frame: notifications and the update notifier, and
    // the shell's notifications over them.
    std::shared_ptr<ShellNotifications> prepareShellNotifications();
    // Sizes, places and (unless hidden) shows the window.
    void attachWindow(QQuickWindow* window, bool startHidden);
    // After the first frame: tray, shortcuts, platform events and the
    // desktop's colour scheme.
    void startAfterFirstFrame(AppScaffoldState* shell);
    // Adds the self-update's steps of the background start-up: a requested
    // smoke launch, and in a desktop session the previous run's install and
    // the update checks.
    void addStartupSteps(StartupSteps& steps);

    // The self-update and the update-ready surfaces the shell is built with;
    // made after prepareShellNotifications.
    std::shared_ptr<SelfUpdatePort> selfUpdate();
    std::shared_ptr<UpdateReadySurfaces> updateReadySurfaces();
    // The main window and the tray as the shell drives them.
    std::shared_ptr<ShellWindow> shellWindow();
    std::shared_ptr<ShellTray> shellTray();

    // While a notice covers the screens (a damaged database), the shortcuts
    // that act on them do nothing; quitting and minimizing still work.
    void holdScreenShortcuts(bool held) { m_screenShortcutsHeld = held; }

    AutoUpdateNotifier* updates() const { return m_updates.get(); }
    std::shared_ptr<AutoUpdateNotifier> sharedUpdates() const { return m_updates; }
    NotificationService* notifications() const { return m_notifications.get(); }

private:
    struct Reads;
    class SelfUpdate;
    class ReadySurfaces;
    class MainWindow;
    class Tray;

    void createUpdateNotifier();
    // The conversion queue's notifications go through the desktop's.
    void bindConversionNotices();
    void reconcilePendingUpdateInstall();
    void runUpdateSmoke();
    void startUpdateChecks();
    void startTray(AppScaffoldState* shell);
    void startKeyboard(AppScaffoldState* shell);
    void followColorScheme(AppScaffoldState* shell);

    Options m_options;
    std::unique_ptr<Reads> m_reads;
    std::shared_ptr<AutoUpdateNotifier> m_updates;
    std::unique_ptr<AppUpdateCheckService> m_updateCheck;
    std::unique_ptr<AppUpdateCheckCoordinator> m_updateCoordinator;
    std::shared_ptr<NotificationService> m_notifications;
    WindowService* m_window = nullptr;
    TrayService* m_tray = nullptr;
    KeyboardService* m_keyboard = nullptr;
    LogindEvents* m_logind = nullptr;
    PortalColorScheme* m_colorScheme = nullptr;
    QPointer<AppScaffoldState> m_shell;
    bool m_screenShortcutsHeld = false;
};

} // namespace korvel
