#include "features/settings/domain/proxy_url.h"

#include <QUrl>

namespace korvel {

namespace {

struct Authority {
    qsizetype start = -1;
    qsizetype end = -1;
    QString text;
};

Authority authorityOf(const QString& url) {
    const qsizetype scheme = url.indexOf(QStringLiteral("://"));
    if (scheme <= 0)
        return {};
    const qsizetype start = scheme + 3;
    qsizetype end = url.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    return {start, end, url.mid(start, end - start)};
}

bool isHex(QChar c) {
    return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
}

bool validUserInfo(const QString& userInfo) {
    if (userInfo.section(QLatin1Char(':'), 0, 0).isEmpty())
        return false;
    for (qsizetype i = 0; i < userInfo.size(); ++i)
        if (userInfo[i] == QLatin1Char('%') &&
            (i + 2 >= userInfo.size() || !isHex(userInfo[i + 1]) || !isHex(userInfo[i + 2])))
            return false;
    return true;
}

bool validHostPort(const QString& hostPort) {
    const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == hostPort.size() - 1)
        return false;
    const QString host = hostPort.left(colon);
    if (host.contains(QLatin1Char(':')) &&
        !(host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))))
        return false;
    const QString port = hostPort.mid(colon + 1);
    for (const QChar c : port)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const int number = port.toInt(&ok);
    return ok && number >= 1 && number <= 65535;
}

} // namespace

std::optional<QString> normalizeProxyUrl(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmed)
        if (c.isSpace() || c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() <= 159))
            return std::nullopt;
    const Authority authority = authorityOf(trimmed);
    if (authority.start < 0)
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("socks5")))
        return std::nullopt;
    if (url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        return std::nullopt;
    if (authority.text.count(QLatin1Char('@')) > 1)
        return std::nullopt;
    const qsizetype at = authority.text.lastIndexOf(QLatin1Char('@'));
    if (!validHostPort(authority.text.mid(at + 1)))
        return std::nullopt;
    if (at >= 0 && !validUserInfo(authority.text.left(at)))
        return std::nullopt;
    return trimmed;
}

std::optional<QStringList> normalizeProxyList(const QStringList& entries) {
    QStringList result;
    for (const QString& entry : entries) {
        if (entry.trimmed().isEmpty())
            continue;
        const auto normalized = normalizeProxyUrl(entry);
        if (!normalized)
            return std::nullopt;
        result.append(*normalized);
    }
    return result;
}

ProxyPasswordSplit splitProxyPassword(const QString& url) {
    const Authority authority = authorityOf(url);
    const qsizetype at = authority.text.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return {url, std::nullopt};
    const QString userInfo = authority.text.left(at);
    const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {url, std::nullopt};
    const QString stripped = url.left(authority.start) + userInfo.left(colon) + url.mid(authority.start + at);
    return {stripped, userInfo.mid(colon + 1)};
}

QString withProxyPassword(const QString& urlWithoutPassword, const QString& password) {
    const Authority authority = authorityOf(urlWithoutPassword);
    const qsizetype at = authority.text.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return urlWithoutPassword;
    const qsizetype insertAt = authority.start + at;
    return urlWithoutPassword.left(insertAt) + QLatin1Char(':') + password + urlWithoutPassword.mid(insertAt);
}

QString withoutProxyUserInfo(const QString& url) {
    const Authority authority = authorityOf(url);
    const qsizetype at = authority.text.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return url;
    return url.left(authority.start) + url.mid(authority.start + at + 1);
}

} // namespace korvel
