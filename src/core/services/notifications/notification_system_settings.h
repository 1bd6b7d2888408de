#pragma once

#include "core/platform/desktop/desktop_files.h"
#include "core/services/notifications/notification_service.h"

#include <QDBusConnection>
#include <QStringList>
#include <functional>

namespace korvel {

// What the desktop allows of notifications and where a person changes it.
// Notifications can be shown when a server owns org.freedesktop.Notifications
// on the session bus, or the bus can start one; otherwise they are denied.
// The desktop's notification settings open in the first settings program
// found on PATH.
class NotificationSystemSettings final {
public:
    // The program's full path, empty when it is not on PATH.
    using FindProgram = std::function<QString(const QString& name)>;

    NotificationSystemSettings(QDBusConnection bus, LinuxDesktopFiles::Launch launch, FindProgram find);
    // The session bus, QProcess and PATH.
    static NotificationSystemSettings forSession(std::shared_ptr<TimerSource> timers);

    QCoro::Task<NotificationPermissionStatus> checkPermission();
    // Never fails: a desktop without a known settings program, or one that
    // does not start, is logged and nothing else happens.
    QCoro::Task<> openSystemNotificationSettings();

    // In the order they are tried.
    static const QList<QStringList> settingsCommands;

private:
    QDBusConnection m_bus;
    LinuxDesktopFiles::Launch m_launch;
    FindProgram m_find;
};

} // namespace korvel
