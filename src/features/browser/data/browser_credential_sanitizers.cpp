#include "features/browser/data/browser_credential_sanitizers.h"

#include "core/utils/json.h"
#include "features/browser/data/browser_header_json.h"
#include "core/utils/url/web_origin.h"
#include "features/browser/domain/browser_format_error.h"

#include <QRegularExpression>
#include <QSet>

namespace korvel::browser::BrowserCredentialSanitizers {

namespace {

constexpr int kMaxHeaders = 128;
constexpr qsizetype kMaxHeaderBytes = 131'072;
constexpr qsizetype kMaxAuthorizationBytes = 4'096;
constexpr int kMaxScopes = 32;
constexpr qsizetype kMaxCookieTextBytes = 131'072;
constexpr int kMaxCookieLines = 129;
constexpr qsizetype kMaxCookieFieldLength = 1'024;
constexpr qsizetype kMaxCookieNameLength = 256;
constexpr qsizetype kMaxCookieValueBytes = 16'384;
constexpr int kMaxCookiePairs = 128;
const QString netscapeHeaderLine = QStringLiteral("# Netscape HTTP Cookie File");
const QLatin1String httpOnlyPrefix("#HttpOnly_");

bool isHttpToken(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+\\z"));
    return pattern.match(text).hasMatch();
}

bool hasCookieFieldBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\t')) ||
           text.contains(QChar(0));
}

bool isFlag(const QString& text) {
    return text == QLatin1String("TRUE") || text == QLatin1String("FALSE");
}

// The seven fields of a cookie line, without its HTTP-only mark.
QStringList cookieFields(const QString& line) {
    return (line.startsWith(httpOnlyPrefix) ? line.mid(httpOnlyPrefix.size()) : line).split(QLatin1Char('\t'));
}

bool isCookieLine(const QString& line) {
    const QStringList fields = cookieFields(line);
    if (fields.size() != 7)
        return false;
    bool numeric = false;
    fields[4].toLongLong(&numeric);
    const QString& domain = fields[0];
    const QString& path = fields[2];
    const QString& name = fields[5];
    return !domain.isEmpty() && domain.size() <= kMaxCookieFieldLength && !hasCookieFieldBreak(domain) &&
           isFlag(fields[1]) && path.startsWith(QLatin1Char('/')) && path.size() <= kMaxCookieFieldLength &&
           !hasCookieFieldBreak(path) && isFlag(fields[3]) && numeric && !name.isEmpty() &&
           name.size() <= kMaxCookieNameLength && isHttpToken(name) &&
           fields[6].toUtf8().size() <= kMaxCookieValueBytes && !hasCookieFieldBreak(fields[6]);
}

bool isCommentLine(const QString& line) {
    return line.startsWith(QLatin1Char('#')) && !line.startsWith(httpOnlyPrefix);
}

// The lines after the header, split at LF, CR LF or CR.
QStringList cookieLinesAfterHeader(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines.removeFirst();
    return lines;
}

bool isCookieTarget(const QUrl& url) {
    return isWebUrl(url) && !url.hasFragment();
}

[[noreturn]] void cookieScopingFails(const char* code) {
    throw BrowserFormatError(QString::fromLatin1(code));
}

QList<std::pair<QString, QString>> cookieHeaderPairs(const QString& headerValue) {
    QList<std::pair<QString, QString>> pairs;
    QSet<QString> names;
    for (const QString& rawPiece : headerValue.split(QLatin1Char(';'))) {
        const QString piece = rawPiece.trimmed();
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals < 1 || pairs.size() >= kMaxCookiePairs)
            cookieScopingFails("cookie_header_invalid");
        const QString name = piece.left(equals).trimmed();
        const QString value = piece.mid(equals + 1).trimmed();
        if (name.isEmpty() || name.size() > kMaxCookieNameLength || !isHttpToken(name) || names.contains(name) ||
            value.toUtf8().size() > kMaxCookieValueBytes || hasCookieFieldBreak(value))
            cookieScopingFails("cookie_header_invalid");
        names.insert(name);
        pairs.append({name, value});
    }
    return pairs;
}

bool isForbiddenName(const QString& name) {
    static const QSet<QString> forbidden = {
        QStringLiteral("accept-encoding"),     QStringLiteral("connection"),        QStringLiteral("content-length"),
        QStringLiteral("host"),                QStringLiteral("if-match"),          QStringLiteral("if-modified-since"),
        QStringLiteral("if-none-match"),       QStringLiteral("if-range"),          QStringLiteral("if-unmodified-since"),
        QStringLiteral("keep-alive"),          QStringLiteral("proxy-authorization"), QStringLiteral("proxy-connection"),
        QStringLiteral("range"),               QStringLiteral("te"),                QStringLiteral("trailer"),
        QStringLiteral("transfer-encoding"),   QStringLiteral("upgrade")};
    return forbidden.contains(name) || name.startsWith(QLatin1String("sec-websocket-"));
}

bool hasLineBreakOrNul(const QString& value) {
    return value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) || value.contains(QChar(0));
}

qsizetype compactJsonBytes(const HeaderMap& headers) {
    return qsizetype(headersToJson(headers).dump().size());
}

} // namespace

bool isWebUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

HeaderMap sanitizeSensitiveHeaders(const HeaderEntries& headers) {
    if (headers.size() > kMaxHeaders)
        return {};
    static const QRegularExpression token(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]{1,128}$"));
    HeaderMap result;
    qsizetype total = 0;
    for (const auto& [key, rawValue] : headers) {
        const QString name = key.trimmed().toLower();
        const QString value = rawValue.trimmed();
        const qsizetype valueBytes = value.toUtf8().size();
        if (!token.match(name).hasMatch() || isForbiddenName(name) || value.isEmpty() ||
            valueBytes > kMaxHeaderBytes ||
            (name == QLatin1String("authorization") && valueBytes > kMaxAuthorizationBytes) ||
            hasLineBreakOrNul(value) || result.contains(name))
            continue;
        total += name.toUtf8().size() + valueBytes;
        if (total > kMaxHeaderBytes)
            return {};
        result.insert(name, value);
    }
    return result;
}

bool isValidRequestHeaderScope(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!isWebUrl(url) || url.hasFragment())
        return false;
    const QString origin = webOrigin(url);
    if (text == origin)
        return true;
    return text.startsWith(origin + QLatin1Char('/')) && text == url.toString(QUrl::FullyEncoded);
}

HeaderScopes sanitizeRequestHeaderScopes(const ScopeEntries& scopes) {
    if (scopes.size() > kMaxScopes)
        return {};
    HeaderScopes result;
    qsizetype total = 0;
    for (const auto& [scope, headers] : scopes) {
        if (!isValidRequestHeaderScope(scope))
            return {};
        const HeaderMap clean = sanitizeSensitiveHeaders(headers);
        if (clean.size() != headers.size())
            return {};
        total += scope.toUtf8().size() + compactJsonBytes(clean);
        if (total > kMaxHeaderBytes)
            return {};
        result.insert(scope, clean);
    }
    return result;
}

HeaderMap requestHeadersForUrl(const HeaderScopes& scopes, const QUrl& url) {
    const auto exact = scopes.constFind(url.toString(QUrl::FullyEncoded));
    if (exact != scopes.cend())
        return *exact;
    return scopes.value(webOrigin(url));
}

bool isAcceptableNetscapeCookies(const QString& text) {
    if (!text.startsWith(netscapeHeaderLine + QLatin1Char('\n')) || text.contains(QChar(0)) ||
        text.toUtf8().size() > kMaxCookieTextBytes)
        return false;
    const QStringList lines = cookieLinesAfterHeader(text);
    if (lines.size() + 1 > kMaxCookieLines)
        return false;
    return std::all_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        return line.isEmpty() || isCommentLine(line) || isCookieLine(line);
    });
}

QString mergeCookieHeader(const std::optional<QString>& cookies, const QString& headerValue, const QUrl& url) {
    if (!isCookieTarget(url))
        cookieScopingFails("cookie_scope_url_invalid");
    const auto pairs = cookieHeaderPairs(headerValue);
    QSet<QString> names;
    for (const auto& pair : pairs)
        names.insert(pair.first);
    const QString host = url.host().toLower();
    QStringList output{netscapeHeaderLine};
    if (cookies) {
        if (!isAcceptableNetscapeCookies(*cookies))
            cookieScopingFails("cookie_jar_invalid");
        for (const QString& line : cookieLinesAfterHeader(*cookies)) {
            if (line.isEmpty())
                continue;
            if (!isCommentLine(line)) {
                const QStringList fields = cookieFields(line);
                QString domain = fields[0].toLower();
                while (domain.startsWith(QLatin1Char('.')))
                    domain.remove(0, 1);
                const bool sameHost = domain == host || host.endsWith(QLatin1Char('.') + domain);
                if (sameHost && names.contains(fields[5]))
                    continue;
            }
            output << line;
        }
    }
    const QString secure = url.scheme() == QLatin1String("https") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    for (const auto& [name, value] : pairs) {
        const QStringList fields{host, QStringLiteral("FALSE"), QStringLiteral("/"), secure, QStringLiteral("0"), name, value};
        output << fields.join(QLatin1Char('\t'));
    }
    const QString merged = output.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (!isAcceptableNetscapeCookies(merged))
        cookieScopingFails("cookie_jar_invalid");
    return merged;
}

BrowserSessionCredentials scopeCookieHeaderForYtDlp(const BrowserSessionCredentials& credentials, const QUrl& url) {
    BrowserSessionCredentials scoped = credentials;
    const QString cookieName = QStringLiteral("cookie");
    if (scoped.sensitiveHeaders.contains(cookieName))
        scoped.cookies = mergeCookieHeader(scoped.cookies, scoped.sensitiveHeaders.take(cookieName), url);
    for (auto it = scoped.requestHeaderScopes.begin(); it != scoped.requestHeaderScopes.end(); ++it) {
        if (!it.value().contains(cookieName))
            continue;
        if (!isValidRequestHeaderScope(it.key()))
            cookieScopingFails("cookie_scope_url_invalid");
        // A narrower scope keeps its header: a cookie file cannot say "only this URL".
        const QUrl scope(it.key());
        if (it.key() == webOrigin(scope))
            scoped.cookies = mergeCookieHeader(scoped.cookies, it.value().take(cookieName), scope);
    }
    return scoped;
}

HeaderEntries asEntries(const HeaderMap& headers) {
    HeaderEntries entries;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        entries.append({it.key(), it.value()});
    return entries;
}

ScopeEntries asEntries(const HeaderScopes& scopes) {
    ScopeEntries entries;
    for (auto it = scopes.cbegin(); it != scopes.cend(); ++it)
        entries.append({it.key(), asEntries(it.value())});
    return entries;
}

} // namespace korvel::browser::BrowserCredentialSanitizers
