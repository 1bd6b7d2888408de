#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

namespace korvel::browser {

// Header entries in the order they arrived.
using HeaderEntries = QList<std::pair<QString, QString>>;
// Sanitised headers: lower-case token names, trimmed values.
using HeaderMap = QMap<QString, QString>;
// Header maps by scope: an origin, or a full URL under that origin.
using HeaderScopes = QMap<QString, HeaderMap>;
using ScopeEntries = QList<std::pair<QString, HeaderEntries>>;

// What the companion browser kept of a user's session for one intent.
struct BrowserSessionCredentials {
    // Netscape cookie text.
    std::optional<QString> cookies;
    HeaderMap sensitiveHeaders;
    HeaderScopes requestHeaderScopes;
};

// Browser credentials come from outside the application and go to the
// download engines, so every header, scope and cookie text passes these
// rules before it is stored and again after it is read back. Bad input
// shrinks or empties the result; callers detect loss by counting.
namespace BrowserCredentialSanitizers {

HeaderMap sanitizeSensitiveHeaders(const HeaderEntries& headers);
// All or nothing: one bad scope empties the result.
HeaderScopes sanitizeRequestHeaderScopes(const ScopeEntries& scopes);
// The headers of the exact URL's scope, else of its origin's, else none.
HeaderMap requestHeadersForUrl(const HeaderScopes& scopes, const QUrl& url);
bool isValidRequestHeaderScope(const QString& text);

// An http(s) URL with a host, without user information.
bool isWebUrl(const QUrl& url);

// A Netscape cookie file text that a download engine may be given as it is.
bool isAcceptableNetscapeCookies(const QString& text);
// The cookie text with the pairs of a Cookie header added for the URL's
// host, replacing same-named cookies of that host. Throws
// BrowserFormatError "cookie_scope_url_invalid", "cookie_header_invalid" or
// "cookie_jar_invalid".
QString mergeCookieHeader(const std::optional<QString>& cookies, const QString& headerValue, const QUrl& url);
// yt-dlp takes cookies from its cookie file only: Cookie headers of the
// credentials (their own, and those scoped to an origin) move into the
// cookie text for the URL or origin they were sent to. Throws as
// mergeCookieHeader.
BrowserSessionCredentials scopeCookieHeaderForYtDlp(const BrowserSessionCredentials& credentials, const QUrl& url);

// The same headers and scopes as the entry lists the vaults store.
HeaderEntries asEntries(const HeaderMap& headers);
ScopeEntries asEntries(const HeaderScopes& scopes);

} // namespace BrowserCredentialSanitizers

} // namespace korvel::browser
