#pragma once

#include "features/download_runtime/data/run_sources/cookie_leases.h"
#include "features/download_runtime/domain/runtime/download_start_plan_ports.h"

#include <memory>

namespace korvel {

// How a restarted row signs in: a fresh lease of the web view's cookies
// for each start; this build reads no browser profile.
class LeasedPlanCookies final : public DownloadPlanCookies {
public:
    explicit LeasedPlanCookies(std::shared_ptr<const FreshCookieLeases> leases);

    QCoro::Task<CookieLease> cookiesFileForUrl(QString url) const override;
    std::optional<QString> cookiesFromBrowser() const override;

private:
    std::shared_ptr<const FreshCookieLeases> m_leases;
};

} // namespace korvel
