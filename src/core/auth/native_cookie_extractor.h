#pragma once

#include "core/auth/native_cookie.h"
#include "core/auth/site_domains.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel {

class WebViewCookieManager;
struct StoreCookie;

// Reads the shared web view's cookie store per domain, HttpOnly cookies
// included, and clears it. Reads never fail: a missing web view or a store
// error reads as no cookies.
class NativeCookieExtractor final {
public:
    // Starts the shared web view environment when needed and gives its
    // cookie store, or null when no environment could start.
    using ManagerSource = std::function<QCoro::Task<std::shared_ptr<WebViewCookieManager>>()>;

    NativeCookieExtractor(ManagerSource managers, SiteDomains domains = {});

    QCoro::Task<QList<NativeCookie>> getCookiesForDomain(QString domain);
    QCoro::Task<bool> clearCookies();
    QString getPlatformDomain(const QString& platform) const { return m_domains.platformDomain(platform); }
    const SiteDomains& domains() const { return m_domains; }

    // A store cookie read for the domain, with the store's gaps filled.
    static NativeCookie fromStore(const StoreCookie& cookie, const QString& requestedDomain);

private:
    ManagerSource m_managers;
    SiteDomains m_domains;
};

} // namespace korvel
