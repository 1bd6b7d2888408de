/*
 * Turns the credential members of a request into checked values; the functions share no state. The
 * header, scope and POST readers refuse a malformed member as a whole by throwing, while the
 * cookie writer skips the single cookies it cannot use. The exclusivity check takes the results of
 * the header and scope readers, so those have to run before it.
 */
#include "features/browser/data/download_inbox_credentials.h"

#include "features/browser/data/browser_direct_request_vault.h"
#include "features/browser/data/browser_header_json.h"
#include "features/browser/domain/browser_format_error.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korvel::browser::DownloadInboxCredentials {

namespace {

// An empty object is not empty in this sense; it goes through the ordinary checks of the caller.
bool isEmptyMember(const Json& value) {
    return value.is_null() || value.is_discarded();
}

// Tab separates the fields and a line break the records of the cookie file, so a text holding one
// would shift the columns or add a record.
bool hasLineBreakTabOrNul(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(u'\t') || text.contains(QChar(0));
}

// Seconds since the epoch as the cookie file writes them: a page may send any
// JSON number, so one beyond what 64 bits hold is held at the nearest end.
qint64 cookieExpiry(const Json& cookie) {
    // A missing or non-numeric date gives 0, which the Netscape format reads as a session cookie.
    const auto expiry = cookie.find("expirationDate");
    if (expiry == cookie.end() || !expiry->is_number())
        return 0;
    constexpr qint64 latest = std::numeric_limits<qint64>::max();
    // Unsigned comes first because the JSON library counts unsigned numbers as integers too. Read
    // as signed, 9223372036854775808 would turn negative; here it becomes 9223372036854775807.
    if (expiry->is_number_unsigned())
        return qint64(std::min(expiry->get<quint64>(), quint64(latest)));
    if (expiry->is_number_integer())
        return expiry->get<qint64>();
    // Fractions are cut towards zero: 1735689600.75 gives 1735689600. NaN has to be sorted out
    // before the clamp, which would let it through to a conversion with no defined result.
    const double seconds = expiry->get<double>();
    if (!std::isfinite(seconds))
        return 0;
    // The largest double below 2^63, so that the conversion is exact.
    constexpr double bound = 9223372036854774784.0;
    return qint64(std::trunc(std::clamp(seconds, -bound, bound)));
}

} // namespace

QString cookieText(const Json& cookie, const char* member) {
    const auto found = cookie.find(member);
    if (found == cookie.end() || found->is_null())
        return {};
    // A value that is no string is written as its JSON text, so the number 42 becomes "42" and
    // true becomes "true".
    return found->is_string() ? jsonString(*found) : toQString(found->dump());
}

// The type is tested before the value is read, since the JSON library throws its own error when a
// bool is asked of another type. The text "true" and the number 1 both count as false.
bool cookieFlag(const Json& cookie, const char* member) {
    const auto found = cookie.find(member);
    return found != cookie.end() && found->is_boolean() && found->get<bool>();
}

HeaderMap sensitiveHeadersForPayload(const Json& value) {
    if (isEmptyMember(value))
        return {};
    // The size is tested before the conversion, so 129 members are refused without being
    // converted. A wrong type, too many members and a failed conversion end in the same code.
    const std::optional<HeaderEntries> entries = value.is_object() && value.size() <= kMaxSensitiveHeaders
                                                     ? headerEntriesFromJson(value)
                                                     : std::nullopt;
    if (!entries)
        throw BrowserFormatError(QStringLiteral("sensitive_headers_invalid"));
    HeaderMap headers = BrowserCredentialSanitizers::sanitizeSensitiveHeaders(*entries);
    // The sanitiser reports nothing; a smaller count is the sign that it left something out. Three
    // headers in and two out refuse the request rather than send it on incomplete.
    if (headers.size() != entries->size())
        throw BrowserFormatError(QStringLiteral("sensitive_headers_invalid"));
    return headers;
}

// More lenient than the sensitive headers: a value that is no object, such as a list or a text,
// gives no headers instead of an error.
HeaderEntries plainHeadersForPayload(const Json& value) {
    if (!value.is_object())
        return {};
    // Counts the members before the filter below, so 129 members are refused even if most of them
    // would be dropped.
    if (value.size() > kMaxSensitiveHeaders)
        throw BrowserFormatError(QStringLiteral("sensitive_headers_invalid"));
    HeaderEntries kept;
    qsizetype bytes = 0;
    for (const auto& [name, text] : value.items()) {
        if (!text.is_string() || text.get_ref<const std::string&>().empty())
            continue;
        const QString header = toQString(name);
        const QString content = jsonString(text);
        bytes += qsizetype(name.size() + text.get_ref<const std::string&>().size());
        const bool broken = header.contains(u'\r') || header.contains(u'\n') || header.contains(QChar(0)) ||
                            content.contains(u'\r') || content.contains(u'\n') || content.contains(QChar(0));
        if (broken || bytes > kMaxPlainHeaderBytes)
            throw BrowserFormatError(QStringLiteral("sensitive_headers_invalid"));
        kept.append({header, content});
    }
    return kept;
}

HeaderScopes requestHeaderScopesForPayload(const Json& value) {
    if (isEmptyMember(value))
        return {};
    // Same pattern as the sensitive headers, with 32 scopes as the limit.
    const std::optional<ScopeEntries> entries =
        value.is_object() && value.size() <= kMaxHeaderScopes ? scopeEntriesFromJson(value) : std::nullopt;
    if (!entries)
        throw BrowserFormatError(QStringLiteral("request_header_scopes_invalid"));
    HeaderScopes scopes = BrowserCredentialSanitizers::sanitizeRequestHeaderScopes(*entries);
    if (scopes.size() != entries->size())
        throw BrowserFormatError(QStringLiteral("request_header_scopes_invalid"));
    return scopes;
}

std::optional<BrowserSensitiveRequest> sensitiveRequestForPayload(const Json& value) {
    if (isEmptyMember(value))
        return std::nullopt;
    // The order of the tests matters: indexing a constant object by a key it lacks is undefined,
    // so both keys are confirmed first. A third member or a lower-case "post" fails the shape, and
    // the body is then not looked at.
    const bool shaped = value.is_object() && value.size() == 2 && value.contains("method") &&
                        value.contains("bodyBase64") && value["method"].is_string() &&
                        value["method"].get_ref<const std::string&>() == "POST" &&
                        value["bodyBase64"].is_string();
    const std::optional<QString> body =
        shaped ? BrowserDirectRequestVault::sanitizePostBodyBase64(jsonString(value["bodyBase64"]))
               : std::nullopt;
    if (!body)
        throw BrowserFormatError(QStringLiteral("sensitive_request_invalid"));
    return BrowserSensitiveRequest{QStringLiteral("POST"), *body};
}

void validateCookieContextExclusivity(const Json& cookies, bool hasSensitiveRequest,
                                      const HeaderMap& sensitiveHeaders,
                                      const HeaderScopes& requestHeaderScopes) {
    // An empty list or a value that is no list counts as no cookies and conflicts with nothing.
    if (cookies.is_array() && !cookies.empty() &&
        (hasSensitiveRequest || !sensitiveHeaders.isEmpty() || !requestHeaderScopes.isEmpty()))
        throw BrowserFormatError(QStringLiteral("conflicting_cookie_contexts"));
}

std::optional<QString> netscapeCookies(const Json& cookies) {
    if (!cookies.is_array() || cookies.empty())
        return std::nullopt;
    QStringList lines{QStringLiteral("# Netscape HTTP Cookie File")};
    for (const Json& cookie : cookies) {
        if (!cookie.is_object())
            continue;
        const QString name = cookieText(cookie, "name");
        const QString domain = cookieText(cookie, "domain");
        const QString value = cookieText(cookie, "value");
        QString path = cookieText(cookie, "path");
        if (path.isEmpty())
            path = QStringLiteral("/");
        // An empty value is allowed, an empty name or domain is not. One unusable cookie is passed
        // over and the others are still written.
        if (name.isEmpty() || domain.isEmpty() || !path.startsWith(u'/') || hasLineBreakTabOrNul(name) ||
            hasLineBreakTabOrNul(value) || hasLineBreakTabOrNul(domain) || hasLineBreakTabOrNul(path))
            continue;
        const qint64 expires = cookieExpiry(cookie);
        // The field order is fixed by the format: domain, subdomain flag, path, secure, expiry,
        // name, value. The subdomain flag looks at the bare domain, before the HttpOnly prefix: an
        // HttpOnly cookie of ".a.test" starts with "#HttpOnly_.a.test" and then TRUE.
        const QStringList fields{
            (cookieFlag(cookie, "httpOnly") ? QStringLiteral("#HttpOnly_") : QString()) + domain,
            domain.startsWith(u'.') ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
            path,
            cookieFlag(cookie, "secure") ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
            QString::number(expires),
            name,
            value};
        lines << fields.join(u'\t');
    }
    // The list starts with the title line, so a size of 1 means that no cookie was kept.
    if (lines.size() == 1)
        return std::nullopt;
    return lines.join(u'\n') + u'\n';
}

} // namespace korvel::browser::DownloadInboxCredentials
