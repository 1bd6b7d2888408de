#pragma once

#include "features/download_runtime/data/run_sources/cookie_leases.h"
#include "features/extraction/domain/usecases/cookie_leases.h"

#include <memory>

namespace korvel {

class BrowserCookieSource;

// The web view's cookies, a fresh lease for each URL, and the browser the
// user chose for the tools to read.
class WebViewCookieLeases final : public CookieLeases {
public:
    WebViewCookieLeases(std::shared_ptr<const FreshCookieLeases> leases, std::shared_ptr<BrowserCookieSource> browsers);

    QCoro::Task<std::shared_ptr<const CookieLeaseFile>> leaseFor(QString url) override;
    std::optional<QString> fromBrowser() const override;
    QStringList fromBrowserFallbackChain() const override;

private:
    std::shared_ptr<const FreshCookieLeases> m_leases;
    std::shared_ptr<BrowserCookieSource> m_browsers;
};

} // namespace korvel
