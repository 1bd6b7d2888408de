/*
 * Opens the in-app browser by posting an address for it and then switching tabs, and gives the
 * open results their text names. Posting comes first, so the request is already there when the
 * browser's tab is brought forward.
 */
#include "features/browser/domain/in_app_browser_open_coordinator.h"

#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/utils/required_port.h"
#include "features/browser/domain/browser_navigation_requests.h"
#include "features/browser/domain/web_address.h"

namespace korvel {

QString toString(BrowserOpenResult result) {
    switch (result) {
    case BrowserOpenResult::inAppOpened:
        return QStringLiteral("inAppOpened");
    case BrowserOpenResult::chromiumForkOpened:
        return QStringLiteral("chromiumForkOpened");
    case BrowserOpenResult::chromiumForkFailed:
        return QStringLiteral("chromiumForkFailed");
    case BrowserOpenResult::chromiumForkUnavailable:
        return QStringLiteral("chromiumForkUnavailable");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new enumerator lacks its case.
    return QStringLiteral("inAppOpened");
}

InAppBrowserOpenCoordinator::InAppBrowserOpenCoordinator(std::shared_ptr<BrowserNavigationRequests> requests,
                                                         std::shared_ptr<NavigationNotifier> navigation)
    : m_requests(requiredPort(std::move(requests), "InAppBrowserOpenCoordinator", "navigation requests"))
    , m_navigation(requiredPort(std::move(navigation), "InAppBrowserOpenCoordinator", "shell navigation")) {}

// A missing address and unusable text both post none, and both still switch the tab and answer
// inAppOpened.
QCoro::Task<BrowserOpenResult> InAppBrowserOpenCoordinator::open(std::optional<QString> url) {
    // Text that is no web address opens the browser without loading it, so
    // nothing but http(s) ever reaches a page.
    m_requests->post(url ? WebAddress::normalize(*url) : std::nullopt);
    m_navigation->navigateToTab(Destination::browser);
    co_return BrowserOpenResult::inAppOpened;
}

} // namespace korvel
