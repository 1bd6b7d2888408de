/*
 * Two stateless string tests that tell whether a cookie's domain and path cover a request.
 */
#include "core/auth/cookie_matching.h"

#include <QHostAddress>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

bool cookieDomainMatches(const QString& cookieDomain, const QString& requestHost)
{
    const QString host = requestHost.toLower();
    QString domain = cookieDomain.toLower();
    const bool hostOnly = !domain.startsWith(u'.');
    if (!hostOnly)
        domain.remove(0, 1);
    if (domain.isEmpty() || host.isEmpty())
        return false;
    if (host == domain)
        return true;
    if (hostOnly || !QHostAddress(host).isNull())
        return false;
    return host.endsWith(u"."_s + domain);
}

bool cookiePathMatches(const QString& cookiePath, const QString& requestPath)
{
    const QString path = requestPath.isEmpty() || !requestPath.startsWith(u'/') ? u"/"_s : requestPath;
    const QString cookie = cookiePath.isEmpty() ? u"/"_s : cookiePath;
    if (path == cookie)
        return true;
    if (!path.startsWith(cookie))
        return false;
    // The path is longer than the cookie path here, so at() stays in range. "/docs" accepts
    // "/docs/a" but refuses "/docsearch".
    return cookie.endsWith(u'/') || path.at(cookie.size()) == u'/';
}

} // namespace korvel
