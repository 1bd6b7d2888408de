#include "core/platform/desktop/platform_events.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"

#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <memory>

namespace korvel {
namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// Portal values come wrapped in one or two variants.
QVariant unwrap(QVariant value)
{
    for (int i = 0; i < 3; ++i) {
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else
            break;
    }
    return value;
}

} // namespace

void PowerEventService::start(Handler handler)
{
    m_handler = std::move(handler);
    m_started = true;
}

void PowerEventService::stop()
{
    m_handler = {};
    m_started = false;
}

QCoro::Task<> PowerEventService::handlePowerEvent(QVariant payload)
{
    if (!m_started)
        co_return;
    if (payload.userType() != QMetaType::QString) {
        appLogger().warning(QStringLiteral("Power event ignored: invalid payload ") + payload.toString());
        co_return;
    }
    const QString text = payload.toString();
    PowerEvent event;
    if (text == QLatin1String("suspend"))
        event = PowerEvent::suspend;
    else if (text == QLatin1String("resume"))
        event = PowerEvent::resume;
    else {
        appLogger().warning(QStringLiteral("Power event ignored: unknown event \"") + text + QLatin1Char('"'));
        co_return;
    }
    if (m_handler) {
        auto handling = m_handler(event);
        co_await std::move(handling);
    }
}

LogindEvents::LogindEvents(QDBusConnection bus, QObject* parent)
    : QObject(parent)
{
    if (!bus.isConnected())
        return;
    m_connected = bus.connect(kLogindService, kLogindPath, kLogindInterface, QStringLiteral("PrepareForSleep"), this,
                              SLOT(onPrepareForSleep(bool)))
                  && bus.connect(kLogindService, kLogindPath, kLogindInterface, QStringLiteral("PrepareForShutdown"),
                                 this, SLOT(onPrepareForShutdown(bool)));
}

void LogindEvents::onPrepareForSleep(bool start)
{
    Q_EMIT powerEvent(start ? QStringLiteral("suspend") : QStringLiteral("resume"));
}

void LogindEvents::onPrepareForShutdown(bool start)
{
    if (start)
        Q_EMIT sessionEnding(QStringLiteral("logind_shutdown"));
}

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    if (m_bus.isConnected())
        m_bus.connect(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

std::optional<bool> PortalColorScheme::fromPortalValue(const QVariant& value)
{
    const QVariant inner = unwrap(value);
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (scheme == 1)
        return true;
    if (scheme == 2)
        return false;
    return std::nullopt;
}

QCoro::Task<> PortalColorScheme::refresh()
{
    if (!m_bus.isConnected())
        co_return;
    const Lifetime life(this);
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("Read"));
    call << kAppearance << kColorScheme;
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(m_bus.asyncCall(call, 2000));
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    if (!life)
        co_return;
    const QDBusMessage reply = watcher->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return;
    apply(fromPortalValue(reply.arguments().first()));
}

void PortalColorScheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == kAppearance && key == kColorScheme)
        apply(fromPortalValue(value.variant()));
}

void PortalColorScheme::apply(std::optional<bool> value)
{
    if (value == m_prefersDark)
        return;
    m_prefersDark = value;
    Q_EMIT changed(value);
}

} // namespace korvel
