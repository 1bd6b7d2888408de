#pragma once

#include <QString>

namespace korvel {

// RFC 6265 section 5.1.3: a host-only cookie (its domain without a leading
// ".") matches its own host only; a domain cookie matches that host and
// every subdomain. IP addresses match only themselves. Compared lower-cased.
bool cookieDomainMatches(const QString& cookieDomain, const QString& requestHost);

// RFC 6265 section 5.1.4: the cookie path is the request path, or a prefix
// of it that ends in "/" or is followed by "/" in it.
bool cookiePathMatches(const QString& cookiePath, const QString& requestPath);

} // namespace korvel
