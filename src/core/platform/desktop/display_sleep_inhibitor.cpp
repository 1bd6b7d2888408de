#include "core/platform/desktop/display_sleep_inhibitor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace korvel {

namespace {

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
// The portal's flag for "idle": the session may not blank or lock.
constexpr uint portalIdleFlag = 8;

} // namespace

DisplaySleepInhibitor::DisplaySleepInhibitor(QDBusConnection bus, QString applicationName, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_application(std::move(applicationName))
{
}

DisplaySleepInhibitor::~DisplaySleepInhibitor() { release(); }

void DisplaySleepInhibitor::setInhibited(bool inhibited, const QString& reason)
{
    if (inhibited == m_wanted)
        return;
    m_wanted = inhibited;
    if (inhibited)
        inhibit(reason);
    else
        release();
}

void DisplaySleepInhibitor::inhibit(const QString& reason)
{
    QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                       QStringLiteral("Inhibit"));
    call << m_application << reason;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, reason](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError())
            inhibitThroughPortal(reason);
        else
            granted(reply.value(), std::nullopt);
    });
}

void DisplaySleepInhibitor::inhibitThroughPortal(const QString& reason)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath,
                                                       QStringLiteral("org.freedesktop.portal.Inhibit"),
                                                       QStringLiteral("Inhibit"));
    call << QString() << portalIdleFlag << QVariantMap{{QStringLiteral("reason"), reason}};
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *done;
        if (!reply.isError())
            granted(std::nullopt, reply.value().path());
    });
}

// A grant that comes after playback stopped is given back at once.
void DisplaySleepInhibitor::granted(std::optional<uint> cookie, std::optional<QString> request)
{
    m_cookie = cookie;
    m_request = std::move(request);
    if (!m_wanted) {
        release();
        return;
    }
    Q_EMIT heldChanged(true);
}

void DisplaySleepInhibitor::release()
{
    const bool held = m_cookie || m_request;
    if (const std::optional<uint> cookie = std::exchange(m_cookie, std::nullopt)) {
        QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                           QStringLiteral("UnInhibit"));
        call << *cookie;
        m_bus.asyncCall(call);
    }
    if (const std::optional<QString> request = std::exchange(m_request, std::nullopt)) {
        m_bus.asyncCall(QDBusMessage::createMethodCall(portalService, *request, QStringLiteral("org.freedesktop.portal.Request"),
                                                       QStringLiteral("Close")));
    }
    if (held)
        Q_EMIT heldChanged(false);
}

} // namespace korvel
