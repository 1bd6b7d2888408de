#include "features/browser/data/browser_credential_sanitizers.h"

#include "core/utils/json.h"
#include "core/utils/url/web_origin.h"

#include <QRegularExpression>
#include <QSet>

namespace korvel::browser::BrowserCredentialSanitizers {

namespace {

constexpr int kMaxHeaders = 128;
constexpr qsizetype kMaxHeaderBytes = 131'072;
constexpr qsizetype kMaxAuthorizationBytes = 4'096;
constexpr int kMaxScopes = 32;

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
    Json object = Json::object();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        object[toStdString(it.key())] = toStdString(it.value());
    return qsizetype(object.dump().size());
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

} // namespace korvel::browser::BrowserCredentialSanitizers
