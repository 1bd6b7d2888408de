#pragma once

#include "features/browser/domain/browser_open_coordinator.h"

#include <memory>

namespace korvel {
class BrowserPendingChromiumUrl;
}

namespace korvel::browser {

class KorvelBrowserInstallControls;

// The companion browser experience: a page opens in the installed companion
// browser; when none is installed or it fails to start, the link waits for
// it on the launcher, which the in-app way of opening brings forward.
class CompanionBrowserOpenCoordinator final : public BrowserOpenCoordinator {
public:
    CompanionBrowserOpenCoordinator(std::shared_ptr<KorvelBrowserInstallControls> controls,
                                    std::shared_ptr<BrowserPendingChromiumUrl> pending,
                                    std::shared_ptr<BrowserOpenCoordinator> fallback);

    QCoro::Task<BrowserOpenResult> open(std::optional<QString> url) override;

private:
    std::shared_ptr<KorvelBrowserInstallControls> m_controls;
    std::shared_ptr<BrowserPendingChromiumUrl> m_pending;
    std::shared_ptr<BrowserOpenCoordinator> m_fallback;
};

} // namespace korvel::browser
