#include "core/services/notifications/desktop_notifications.h"

#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <memory>

namespace korvel {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DBusDesktopNotifications::DBusDesktopNotifications(QString appName, QString desktopEntry, QDBusConnection bus,
                                                   QObject* parent)
    : DesktopNotifications(parent)
    , m_appName(std::move(appName))
    , m_desktopEntry(std::move(desktopEntry))
    , m_bus(std::move(bus))
{
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

QCoro::Task<std::optional<quint32>> DBusDesktopNotifications::notify(DesktopToast toast)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_desktopEntry);
    call << m_appName << toast.replacesId << QString() << toast.title << toast.body << toast.actions << hints
         << qint32(-1);
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(m_bus.asyncCall(call));
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError())
        co_return std::nullopt;
    co_return reply.value();
}

void DBusDesktopNotifications::close(quint32 id)
{
    m_bus.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"))
                    << id);
}

void DBusDesktopNotifications::onActionInvoked(uint id, const QString& key) { Q_EMIT actionInvoked(id, key); }

void DBusDesktopNotifications::onClosed(uint id, uint) { Q_EMIT closed(id); }

} // namespace korvel
