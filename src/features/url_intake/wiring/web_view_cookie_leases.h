#pragma once

#include "core/providers/current_value.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/url_intake/domain/cookie_leases.h"

#include <memory>

namespace korvel {

class BrowserCookieImportService;
class ProviderContainer;

// The web view's cookies, leased through the container's lease family, and
// the browser the user chose for the tools to read.
class WebViewCookieLeases final : public CookieLeases {
public:
    // `container` outlives this: the container owns what it builds.
    WebViewCookieLeases(ProviderContainer& container, std::shared_ptr<BrowserCookieImportService> browsers);

    QCoro::Task<std::shared_ptr<const CookieLeaseFile>> leaseFor(QString url) override;
    std::optional<QString> fromBrowser() const override;
    QStringList fromBrowserFallbackChain() const override;

private:
    CookieLeaseEntries m_leases;
    std::shared_ptr<BrowserCookieImportService> m_browsers;
};

} // namespace korvel
