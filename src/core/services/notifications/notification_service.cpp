#include "core/services/notifications/notification_service.h"

#include "core/logging/app_logger.h"
#include "core/logging/stack_trace.h"
#include "core/services/notifications/desktop_notifications.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

namespace korvel {

NotificationService::NotificationService(std::shared_ptr<DesktopNotifications> desktop, Translate translate,
                                         std::function<void(const QString&)> openFolder, QObject* parent)
    : QObject(parent)
    , m_desktop(std::move(desktop))
    , m_translate(std::move(translate))
    , m_openFolder(std::move(openFolder))
{
}

void NotificationService::initialize()
{
    if (m_initialized || !m_desktop)
        return;
    connect(m_desktop.get(), &DesktopNotifications::actionInvoked, this, &NotificationService::onActionInvoked);
    connect(m_desktop.get(), &DesktopNotifications::closed, this, &NotificationService::onClosed);
    m_initialized = true;
}

QCoro::Task<bool> NotificationService::present(QString identifier, QString title, QString body, QStringList buttons,
                                              Entry entry)
{
    if (!m_initialized) {
        appLogger().warning(QStringLiteral("Notification service not initialized"));
        co_return false;
    }
    const Lifetime life(this);
    DesktopToast toast{title, body, {QStringLiteral("default"), QString()}, 0};
    for (int i = 0; i < buttons.size(); ++i)
        toast.actions << QString::number(i) << buttons[i];
    // A notification under the same identifier is replaced in place.
    const auto previous = m_entries.constFind(identifier);
    if (previous != m_entries.constEnd())
        toast.replacesId = previous->serverId;
    m_entries.remove(identifier);
    try {
        auto notifying = m_desktop->notify(toast);
        const std::optional<quint32> id = co_await std::move(notifying);
        if (!life)
            co_return false;
        if (!id)
            throw std::runtime_error("the notification server did not answer");
        entry.serverId = *id;
        m_entries.insert(identifier, std::move(entry));
        co_return true;
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to show identified notification"), LogError(std::current_exception()),
                          currentStackTrace());
        co_return false;
    }
}

QCoro::Task<> NotificationService::show(QString title, QString body, Action onOpen)
{
    const QString key = QStringLiteral("plain:") + QString::number(++m_plainCounter);
    auto presenting = present(key, std::move(title), std::move(body), {}, Entry{0, std::move(onOpen), true, {}});
    co_await std::move(presenting);
}

QCoro::Task<bool> NotificationService::showIdentified(QString identifier, QString title, QString body, Action onClick,
                                                      std::optional<QString> openFolderPath, bool)
{
    QStringList buttons;
    std::function<void(int)> onAction;
    if (openFolderPath) {
        buttons << m_translate(QStringLiteral("notification.openFolder"), {});
        auto openFolder = m_openFolder;
        const QString folder = *openFolderPath;
        onAction = [openFolder, folder](int index) {
            if (index == 0 && openFolder)
                openFolder(folder);
        };
    }
    auto presenting = present(std::move(identifier), std::move(title), std::move(body), buttons,
                              Entry{0, std::move(onClick), true, std::move(onAction)});
    co_return co_await std::move(presenting);
}

QCoro::Task<bool> NotificationService::showWithActions(QString identifier, QString title, QString body,
                                                       QStringList buttons, std::function<void(int)> onAction,
                                                       Action onClick)
{
    auto presenting = present(std::move(identifier), std::move(title), std::move(body), std::move(buttons),
                              Entry{0, std::move(onClick), true, std::move(onAction)});
    co_return co_await std::move(presenting);
}

QCoro::Task<bool> NotificationService::showUpdateReady(Action open, Action restart)
{
    const QString appName = m_translate(QStringLiteral("appName"), {});
    const QStringList buttons{m_translate(QStringLiteral("update.restartApp"), {appName}),
                              m_translate(QStringLiteral("update.later"), {})};
    const Lifetime life(this);
    auto onAction = [this, life, restart](int index) {
        if (index == 0 && restart)
            detach(restart(), this);
        else if (index == 1 && life)
            dismissIdentified(kUpdateReadyId);
    };
    auto presenting = present(kUpdateReadyId, m_translate(QStringLiteral("autoUpdate.readyToInstall"), {}),
                              m_translate(QStringLiteral("autoUpdate.downloadComplete"), {}), buttons,
                              Entry{0, std::move(open), false, std::move(onAction)});
    co_return co_await std::move(presenting);
}

void NotificationService::dismissIdentified(const QString& identifier)
{
    const auto entry = m_entries.take(identifier);
    if (entry.serverId != 0 && m_desktop)
        m_desktop->close(entry.serverId);
}

QCoro::Task<> NotificationService::runClick(Entry entry)
{
    try {
        if (entry.runsAppClick && onNotificationClick) {
            auto clicking = onNotificationClick();
            co_await std::move(clicking);
        }
        if (entry.onClick) {
            auto clicking = entry.onClick();
            co_await std::move(clicking);
        }
    } catch (...) {
        appLogger().error(QStringLiteral("Notification click failed"), LogError(std::current_exception()));
    }
}

void NotificationService::onActionInvoked(quint32 id, const QString& key)
{
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it->serverId != id)
            continue;
        const Entry entry = *it;
        if (key == QLatin1String("default")) {
            detach(runClick(entry), this);
            return;
        }
        bool numeric = false;
        const int index = key.toInt(&numeric);
        if (numeric && entry.onAction) {
            try {
                entry.onAction(index);
            } catch (...) {
                appLogger().error(QStringLiteral("Notification action failed"), LogError(std::current_exception()));
            }
        }
        return;
    }
}

void NotificationService::onClosed(quint32 id)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->serverId == id) {
            m_entries.erase(it);
            return;
        }
    }
}

} // namespace korvel
