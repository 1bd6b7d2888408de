/*
 * Shows a download message as a desktop toast, takes it down again by id, and tells whether the
 * main window has the user's attention. A click on the toast runs an action that goes home and
 * then, for a message about one download, asks for that download's detail.
 */
#include "features/downloads/presentation/desktop_download_notifications.h"

#include "core/navigation/download_detail_requests.h"
#include "features/downloads/presentation/download_notification_coordinator.h"
#include "core/navigation/navigation_notifier.h"
#include "core/services/notifications/notification_service.h"
#include "core/ui/main_window_host.h"

namespace korvel {
namespace {

// Both targets are weak because a toast can be clicked after they are gone; a missing one is
// skipped and the other still runs.
QCoro::Task<> openFromToast(std::weak_ptr<NavigationNotifier> navigation, std::weak_ptr<DownloadDetailRequests> details,
                            std::optional<qint64> downloadId)
{
    if (const auto home = navigation.lock())
        home->navigateToHome();
    if (const auto panel = details.lock(); panel && downloadId)
        panel->request(*downloadId);
    co_return;
}

} // namespace

DesktopDownloadNotifications::DesktopDownloadNotifications(std::shared_ptr<NotificationService> notifications,
                                                           std::shared_ptr<MainWindowHost> window,
                                                           std::shared_ptr<NavigationNotifier> navigation,
                                                           std::shared_ptr<DownloadDetailRequests> details)
    : m_notifications(std::move(notifications))
    , m_window(std::move(window))
    , m_navigation(navigation)
    , m_details(details)
{
}

QCoro::Task<bool> DesktopDownloadNotifications::isWindowFocused()
{
    // Without a window the answer is false, the same as for one that is hidden or inactive.
    const QQuickWindow* window = m_window->window();
    co_return window && window->isVisible() && window->isActive();
}

QCoro::Task<> DesktopDownloadNotifications::show(DownloadNotificationMessage message)
{
    bool single = false;
    // A missing or non-numeric entry leaves the flag false, so a click only opens home; "42" sets
    // it and the click also requests download 42.
    const qint64 downloadId = message.metadata.value(QStringLiteral("downloadId")).toLongLong(&single);
    const std::weak_ptr<NavigationNotifier> navigation = m_navigation;
    const std::weak_ptr<DownloadDetailRequests> details = m_details;
    NotificationService::Action open = [navigation, details, single, downloadId] {
        return openFromToast(navigation, details, single ? std::optional<qint64>(downloadId) : std::nullopt);
    };
    auto showing = m_notifications->showIdentified(message.id, message.title, message.body, std::move(open),
                                                   message.folderPath, message.succeeded);
    co_await std::move(showing);
}

QCoro::Task<> DesktopDownloadNotifications::dismiss(QString id)
{
    m_notifications->dismissIdentified(id);
    co_return;
}

} // namespace korvel
