/*
 * Answers two questions for the app: whether the desktop can show notifications, and which program
 * opens its notification settings. The permission check asks the bus daemon itself through askBus,
 * first for a running notification server and then for one the bus could start. Opening the
 * settings walks settingsCommands in order and launches the first program the injected lookup
 * finds. Bus, launcher and lookup come in through the constructor, and forSession supplies the
 * real ones.
 */
#include "core/services/notifications/notification_system_settings.h"

#include "core/logging/app_logger.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStandardPaths>
#include <memory>
#include <qcorosignal.h>

namespace korvel {

namespace {
const QString server = QStringLiteral("org.freedesktop.Notifications");

// The reply of a call to the bus itself; none when the call failed.
template <class T> QCoro::Task<std::optional<T>> askBus(QDBusConnection bus, QString method, QVariantList arguments)
{
    // Without a connection there is nobody to ask, so the caller gets the same empty answer as for
    // an error reply.
    if (!bus.isConnected())
        co_return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    // The call gives up after 2000 ms, which then arrives as an error reply. The watcher belongs
    // to the coroutine frame, so it lives until the reply has been read.
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, 2000));
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    QDBusPendingReply<T> reply = *watcher;
    if (reply.isError())
        co_return std::nullopt;
    co_return reply.value();
}
} // namespace

const QList<QStringList> NotificationSystemSettings::settingsCommands{
    {QStringLiteral("gnome-control-center"), QStringLiteral("notifications")},
    {QStringLiteral("systemsettings"), QStringLiteral("kcm_notifications")},
};

NotificationSystemSettings::NotificationSystemSettings(QDBusConnection bus, LinuxDesktopFiles::Launch launch,
                                                       FindProgram find)
    : m_bus(std::move(bus))
    , m_launch(std::move(launch))
    , m_find(std::move(find))
{
}

NotificationSystemSettings NotificationSystemSettings::forSession(std::shared_ptr<TimerSource> timers)
{
    return NotificationSystemSettings(QDBusConnection::sessionBus(),
                                      LinuxDesktopFiles::processLauncher(std::move(timers)),
                                      [](const QString& name) { return QStandardPaths::findExecutable(name); });
}

QCoro::Task<NotificationPermissionStatus> NotificationSystemSettings::checkPermission()
{
    // The local copy serves both questions, so nothing after the first wait reads a member of this
    // object.
    const QDBusConnection bus = m_bus;
    auto owning = askBus<bool>(bus, QStringLiteral("NameHasOwner"), {server});
    // A failed question counts as "no owner" here and leads on to the second one.
    if ((co_await std::move(owning)).value_or(false))
        co_return NotificationPermissionStatus::granted;
    auto listing = askBus<QStringList>(bus, QStringLiteral("ListActivatableNames"), {});
    const std::optional<QStringList> activatable = co_await std::move(listing);
    // With no running server, a failed listing gives denied, just like a list that lacks the
    // server's name.
    co_return activatable && activatable->contains(server) ? NotificationPermissionStatus::granted
                                                           : NotificationPermissionStatus::denied;
}

QCoro::Task<> NotificationSystemSettings::openSystemNotificationSettings()
{
    for (const QStringList& command : settingsCommands) {
        const QString program = m_find(command.first());
        if (program.isEmpty())
            continue;
        // A copy in the coroutine frame keeps the launcher's callable alive while its task is
        // awaited.
        const LinuxDesktopFiles::Launch launch = m_launch;
        auto launching = launch(program, command.mid(1));
        const DesktopLaunchResult result = co_await std::move(launching);
        if (!result.ok)
            appLogger().warning(QStringLiteral("[Notifications] Could not open the notification settings: ") +
                                result.errorOutput);
        // The first program found ends the search even when its launch failed; later commands are
        // tried only when earlier ones are not on PATH.
        co_return;
    }
    appLogger().warning(QStringLiteral("[Notifications] No notification settings program on PATH"));
}

} // namespace korvel
