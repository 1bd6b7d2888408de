#include "features/download_submission/data/web_view_cookie_leases.h"

#include "features/settings/domain/browser_cookie_source.h"

#include <stdexcept>

namespace korvel {

WebViewCookieLeases::WebViewCookieLeases(std::shared_ptr<const FreshCookieLeases> leases,
                                         std::shared_ptr<BrowserCookieSource> browsers)
    : m_leases(std::move(leases))
    , m_browsers(std::move(browsers)) {
    if (!m_leases || !m_browsers)
        throw std::invalid_argument("WebViewCookieLeases needs the cookie leases and the browsers");
}

QCoro::Task<std::shared_ptr<const CookieLeaseFile>> WebViewCookieLeases::leaseFor(QString url) {
    return m_leases->lease(std::move(url));
}

std::optional<QString> WebViewCookieLeases::fromBrowser() const {
    return m_browsers->cookiesFromBrowserArg();
}

QStringList WebViewCookieLeases::fromBrowserFallbackChain() const {
    // A browser's cookies are read only once the user chose that browser;
    // its fallbacks are the other installed browsers.
    QStringList chain;
    const std::optional<BrowserType> chosen = m_browsers->selectedBrowser();
    if (!chosen)
        return chain;
    for (const BrowserType browser : m_browsers->suggestFallbackBrowserChain()) {
        if (browser != *chosen)
            chain << ytdlpName(browser);
    }
    return chain;
}

} // namespace korvel
