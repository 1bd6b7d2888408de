#pragma once

#include "features/browser/domain/browser_open_coordinator.h"

#include <memory>

namespace korvel {

class BrowserNavigationRequests;
class NavigationNotifier;

// The in-app experience, the only one this platform has: post the page for
// the browser screen and switch the shell to it.
class InAppBrowserOpenCoordinator final : public BrowserOpenCoordinator {
public:
    InAppBrowserOpenCoordinator(std::shared_ptr<BrowserNavigationRequests> requests,
                                std::shared_ptr<NavigationNotifier> navigation);

    QCoro::Task<BrowserOpenResult> open(std::optional<QString> url) override;

private:
    std::shared_ptr<BrowserNavigationRequests> m_requests;
    std::shared_ptr<NavigationNotifier> m_navigation;
};

} // namespace korvel
