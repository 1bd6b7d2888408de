/*
 * Forwards each cookie request to the shared lease source and names no browser, so the lease is
 * the only sign-in offered here.
 */
#include "features/download_runtime/data/run_sources/leased_plan_cookies.h"

#include <stdexcept>

namespace korvel {

LeasedPlanCookies::LeasedPlanCookies(std::shared_ptr<const FreshCookieLeases> leases)
    : m_leases(std::move(leases)) {
    // Checked once here, as cookiesFileForUrl dereferences the pointer untested.
    if (!m_leases)
        throw std::invalid_argument("LeasedPlanCookies needs the cookie leases");
}

QCoro::Task<CookieLease> LeasedPlanCookies::cookiesFileForUrl(QString url) const {
    return m_leases->lease(std::move(url));
}

std::optional<QString> LeasedPlanCookies::cookiesFromBrowser() const {
    return std::nullopt;
}

} // namespace korvel
