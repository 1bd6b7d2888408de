#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <optional>

namespace korvel {

// One notification as the desktop's server takes it.
struct DesktopToast {
    QString title;
    QString body;
    // Pairs of action key and label; the key "default" is a click on the body.
    QStringList actions;
    // The server's id of the notification this one replaces, 0 for none.
    quint32 replacesId = 0;
};

// The desktop's notification server.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The server's id, none when the server refused or is missing.
    virtual QCoro::Task<std::optional<quint32>> notify(DesktopToast toast) = 0;
    virtual void close(quint32 id) = 0;

Q_SIGNALS:
    void actionInvoked(quint32 id, const QString& key);
    void closed(quint32 id);
};

// org.freedesktop.Notifications on the session bus: the application's name
// and its desktop entry go with every notification, so the desktop shows
// the right name and icon and can route clicks back.
class DBusDesktopNotifications final : public DesktopNotifications {
    Q_OBJECT
public:
    DBusDesktopNotifications(QString appName, QString desktopEntry, QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);

    QCoro::Task<std::optional<quint32>> notify(DesktopToast toast) override;
    void close(quint32 id) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& key);
    void onClosed(uint id, uint reason);

private:
    QString m_appName;
    QString m_desktopEntry;
    QDBusConnection m_bus;
};

} // namespace korvel
