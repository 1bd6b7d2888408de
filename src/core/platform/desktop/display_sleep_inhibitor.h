#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

namespace korvel {

// Keeps the display awake while asked: through the session's screen saver
// (org.freedesktop.ScreenSaver.Inhibit) where it answers, else through the
// desktop portal's Inhibit. Asking twice changes nothing; a desktop that
// answers neither simply lets the display sleep.
class DisplaySleepInhibitor final : public QObject {
    Q_OBJECT
public:
    DisplaySleepInhibitor(QDBusConnection bus, QString applicationName, QObject* parent = nullptr);
    ~DisplaySleepInhibitor() override;

    void setInhibited(bool inhibited, const QString& reason);
    bool inhibited() const { return m_wanted; }

Q_SIGNALS:
    // The desktop granted (true) or dropped (false) the inhibition.
    void heldChanged(bool held);

private:
    void inhibit(const QString& reason);
    void inhibitThroughPortal(const QString& reason);
    void release();
    void granted(std::optional<uint> cookie, std::optional<QString> request);

    QDBusConnection m_bus;
    QString m_application;
    bool m_wanted = false;
    std::optional<uint> m_cookie;
    std::optional<QString> m_request;
};

} // namespace korvel
