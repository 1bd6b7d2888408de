#include "core/auth/native_cookie_extractor.h"

#include "core/auth/web_view_cookie_manager.h"
#include "core/errors/app_exception.h"
#include "core/utils/console_line.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

NativeCookieExtractor::NativeCookieExtractor(ManagerSource managers, SiteDomains domains)
    : m_managers(std::move(managers))
    , m_domains(std::move(domains))
{
}

NativeCookie NativeCookieExtractor::fromStore(const StoreCookie& cookie, const QString& requestedDomain)
{
    NativeCookie out;
    out.name = cookie.name;
    out.value = cookie.value.value_or(QString());
    out.domain = cookie.domain && !cookie.domain->isEmpty() ? *cookie.domain : u"."_s + requestedDomain;
    out.path = cookie.path && !cookie.path->isEmpty() ? *cookie.path : u"/"_s;
    out.expires = NativeCookie::expiryFromStore(cookie.expires);
    out.isSecure = cookie.secure.value_or(false);
    out.httpOnly = cookie.httpOnly.value_or(false);
    return out;
}

QCoro::Task<QList<NativeCookie>> NativeCookieExtractor::getCookiesForDomain(QString domain)
{
    QList<NativeCookie> cookies;
    try {
        auto starting = m_managers();
        const std::shared_ptr<WebViewCookieManager> manager = co_await std::move(starting);
        if (!manager)
            co_return cookies;
        QUrl url;
        url.setScheme(u"https"_s);
        url.setHost(domain);
        url.setPath(u"/"_s);
        if (!url.isValid() || url.host().isEmpty())
            throw std::invalid_argument("not a host name");
        auto reading = manager->cookiesForUrl(url);
        const QList<StoreCookie> stored = co_await std::move(reading);
        QStringList httpOnlyNames;
        for (const StoreCookie& cookie : stored) {
            cookies.append(fromStore(cookie, domain));
            if (cookies.last().httpOnly)
                httpOnlyNames.append(cookies.last().name);
        }
        consoleLine(u"[NativeCookie] Windows: Got %1 cookies for "_s.arg(cookies.size()) + domain);
        if (!httpOnlyNames.isEmpty())
            consoleLine(u"[NativeCookie] Windows: Found %1 HttpOnly cookies: "_s.arg(httpOnlyNames.size())
                        + httpOnlyNames.join(u", "_s));
    } catch (...) {
        consoleLine(u"[NativeCookie] Windows: Error getting cookies for "_s + domain + u": "_s
                    + errorText(std::current_exception()));
        cookies.clear();
    }
    co_return cookies;
}

QCoro::Task<bool> NativeCookieExtractor::clearCookies()
{
    try {
        auto starting = m_managers();
        const std::shared_ptr<WebViewCookieManager> manager = co_await std::move(starting);
        if (!manager)
            co_return false;
        auto deleting = manager->deleteAllCookies();
        co_return co_await std::move(deleting);
    } catch (...) {
        consoleLine(u"[NativeCookie] Windows: Error clearing cookies: "_s + errorText(std::current_exception()));
    }
    co_return false;
}

} // namespace korvel
