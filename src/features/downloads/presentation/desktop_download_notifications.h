#pragma once

#include "features/downloads/presentation/download_providers.h"

#include <memory>

namespace korvel {

class DownloadDetailRequests;
class MainWindowHost;
class NavigationNotifier;
class NotificationService;

// The downloads' toasts on this desktop: a toast under the message's id,
// with its folder button and completion sound; a click opens home and the
// download's detail when the message names one download.
class DesktopDownloadNotifications final : public DownloadSystemNotifications {
public:
    DesktopDownloadNotifications(std::shared_ptr<NotificationService> notifications,
                                 std::shared_ptr<MainWindowHost> window, std::shared_ptr<NavigationNotifier> navigation,
                                 std::shared_ptr<DownloadDetailRequests> details);

    QCoro::Task<bool> isWindowFocused() override;
    QCoro::Task<> show(DownloadNotificationMessage message) override;
    QCoro::Task<> dismiss(QString id) override;

private:
    std::shared_ptr<NotificationService> m_notifications;
    std::shared_ptr<MainWindowHost> m_window;
    std::weak_ptr<NavigationNotifier> m_navigation;
    std::weak_ptr<DownloadDetailRequests> m_details;
};

} // namespace korvel
