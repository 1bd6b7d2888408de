#include "features/download_runtime/data/run_sources/leased_plan_cookies.h"

namespace korvel {

LeasedPlanCookies::LeasedPlanCookies(CookieLeaseEntries leases)
    : m_leases(std::move(leases)) {}

QCoro::Task<CookieLease> LeasedPlanCookies::cookiesFileForUrl(QString url) const {
    return takeCookieLease(m_leases, std::move(url));
}

std::optional<QString> LeasedPlanCookies::cookiesFromBrowser() const {
    return std::nullopt;
}

} // namespace korvel
