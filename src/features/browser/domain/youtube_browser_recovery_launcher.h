#pragma once

#include "core/providers/provider.h"

#include <QString>
#include <memory>

namespace korvel {

class BrowserNavigationRequests;
class NavigationNotifier;

// A failed YouTube download's way back through the browser: its page opens
// in a tab with the media panel, which names the download it recovers. What
// is downloaded from there is a new download; the failed row stays.
class YouTubeBrowserRecoveryLauncher {
public:
    YouTubeBrowserRecoveryLauncher(std::shared_ptr<BrowserNavigationRequests> requests,
                                   std::shared_ptr<NavigationNotifier> navigation);

    // False, doing nothing, when the browser address is no web address.
    bool launch(qint64 downloadId, const QString& browserUrl);

private:
    std::shared_ptr<BrowserNavigationRequests> m_requests;
    std::shared_ptr<NavigationNotifier> m_navigation;
};

// Defined in the browser's wiring.
extern const Provider<YouTubeBrowserRecoveryLauncher> youtubeBrowserRecoveryLauncherProvider;

} // namespace korvel
