#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>
#include <functional>
#include <optional>

namespace korvel {

enum class PowerEvent { suspend, resume };

// Suspend and resume of the machine, delivered to one handler between start
// and stop; unknown or malformed events are logged and dropped.
class PowerEventService final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<>(PowerEvent event)>;
    using QObject::QObject;

    void start(Handler handler);
    void stop();
    // A power event as text ("suspend" or "resume").
    QCoro::Task<> handlePowerEvent(QVariant payload);

private:
    Handler m_handler;
    bool m_started = false;
};

// logind on the system bus: PrepareForSleep becomes suspend and resume, and
// PrepareForShutdown the end of the session. Silent where no system bus or
// logind exists.
class LogindEvents final : public QObject {
    Q_OBJECT
public:
    explicit LogindEvents(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);
    bool connected() const { return m_connected; }

Q_SIGNALS:
    void powerEvent(const QString& event);
    // "logind_shutdown".
    void sessionEnding(const QString& reason);

private Q_SLOTS:
    void onPrepareForSleep(bool start);
    void onPrepareForShutdown(bool start);

private:
    bool m_connected = false;
};

// The desktop's colour scheme from the settings portal: dark, light, or none
// when the desktop states no preference or has no portal.
class PortalColorScheme final : public QObject {
    Q_OBJECT
public:
    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    // Reads the current value; publishes it when it changed.
    QCoro::Task<> refresh();
    std::optional<bool> prefersDark() const { return m_prefersDark; }
    // The portal's value: 1 prefers dark, 2 prefers light, anything else none.
    static std::optional<bool> fromPortalValue(const QVariant& value);

Q_SIGNALS:
    void changed(std::optional<bool> prefersDark);

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void apply(std::optional<bool> value);

    QDBusConnection m_bus;
    std::optional<bool> m_prefersDark;
};

} // namespace korvel
