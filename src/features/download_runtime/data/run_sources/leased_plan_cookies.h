#pragma once

#include "core/providers/current_value.h"
#include "features/download_runtime/data/run_sources/cookie_leases.h"
#include "features/download_runtime/domain/runtime/download_start_plan_ports.h"

namespace korvel {

// How a restarted row signs in: a fresh lease of the web view's cookies
// for each start; this build reads no browser profile.
class LeasedPlanCookies final : public DownloadPlanCookies {
public:
    explicit LeasedPlanCookies(CookieLeaseEntries leases);

    QCoro::Task<CookieLease> cookiesFileForUrl(QString url) const override;
    std::optional<QString> cookiesFromBrowser() const override;

private:
    CookieLeaseEntries m_leases;
};

} // namespace korvel
