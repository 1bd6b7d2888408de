#include "features/browser/domain/youtube_browser_recovery_launcher.h"

#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/utils/required_port.h"
#include "features/browser/domain/browser_navigation_requests.h"
#include "features/browser/domain/web_address.h"

namespace korvel {

YouTubeBrowserRecoveryLauncher::YouTubeBrowserRecoveryLauncher(
    std::shared_ptr<BrowserNavigationRequests> requests, std::shared_ptr<NavigationNotifier> navigation)
    : m_requests(requiredPort(std::move(requests), "YouTubeBrowserRecoveryLauncher", "navigation requests"))
    , m_navigation(
          requiredPort(std::move(navigation), "YouTubeBrowserRecoveryLauncher", "shell navigation")) {}

bool YouTubeBrowserRecoveryLauncher::launch(qint64 downloadId, const QString& browserUrl) {
    const std::optional<QUrl> url = WebAddress::normalize(browserUrl);
    if (!url)
        return false;
    m_requests->post(*url, BrowserRecoverySession{downloadId, *url});
    m_navigation->navigateToTab(Destination::browser);
    return true;
}

} // namespace korvel
