#pragma once

#include "core/utils/json.h"
#include "features/browser/data/browser_credential_sanitizers.h"

#include <QString>
#include <optional>

namespace korvel::browser {

// A browser POST a direct file replays once.
struct BrowserSensitiveRequest {
    QString method;
    QString bodyBase64;
    bool operator==(const BrowserSensitiveRequest&) const = default;
};

// The credentials an inbox request may carry, read into checked values
// before anything is stored. A member that is absent or null is empty; a
// malformed one throws BrowserFormatError with its code. Nothing is logged.
namespace DownloadInboxCredentials {

inline constexpr int kMaxSensitiveHeaders = 128;
inline constexpr int kMaxHeaderScopes = 32;
inline constexpr qsizetype kMaxPlainHeaderBytes = 131'072;

// "sensitive_headers_invalid", also when the sanitiser drops a header.
HeaderMap sensitiveHeadersForPayload(const Json& value);
// The plain "headers" of a flat request or a direct file: members whose
// value is a non-empty text, others dropped. Bounded as the sensitive
// headers are, since they reach the download engines' requests as they
// stand: more than 128 members, more than 131,072 bytes, or a line break or
// NUL in a kept entry is "sensitive_headers_invalid".
HeaderEntries plainHeadersForPayload(const Json& value);
// "request_header_scopes_invalid", also when the sanitiser drops a scope.
HeaderScopes requestHeaderScopesForPayload(const Json& value);
// "sensitive_request_invalid" unless exactly a POST with a body.
std::optional<BrowserSensitiveRequest> sensitiveRequestForPayload(const Json& value);
// "conflicting_cookie_contexts": a cookie list goes alone, never beside
// headers, scopes or a POST to replay.
void validateCookieContextExclusivity(const Json& cookies, bool hasSensitiveRequest,
                                      const HeaderMap& sensitiveHeaders,
                                      const HeaderScopes& requestHeaderScopes = {});
// The Netscape cookie text of a browser cookie list; cookies that cannot be
// written safely are left out. None when none is left.
std::optional<QString> netscapeCookies(const Json& cookies);

// A cookie member by its text form; missing or null is empty.
QString cookieText(const Json& cookie, const char* member);
// A cookie flag; true only for a JSON true.
bool cookieFlag(const Json& cookie, const char* member);

} // namespace DownloadInboxCredentials

} // namespace korvel::browser
