/*
 * Normalises proxy lists and cuts proxy URLs apart as text, to take out the password or the whole
 * user part and to put a password back. The cutting functions first find the authority, the
 * stretch between the scheme and the path, query or fragment, and return the URL unchanged when it
 * holds no "@". An "@" in the path is thus left alone.
 */
#include "features/settings/domain/proxy_url.h"

namespace korvel {

namespace {

// Offsets count from the start of the URL. The default has an empty text, so for a URL without a
// scheme the callers find no "@" and stop there.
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

} // namespace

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
    // With the last "@" and the first colon as its ends, a password may hold both characters:
    // user:p@s:1@host gives user@host and the password p@s:1. An empty one, as in user:@host,
    // comes back as an empty text, not as none.
    const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {url, std::nullopt};
    // The tail starts at the "@" itself, which marks where withProxyPassword inserts.
    const QString stripped = url.left(authority.start) + userInfo.left(colon) + url.mid(authority.start + at);
    return {stripped, userInfo.mid(colon + 1)};
}

QString withProxyPassword(const QString& urlWithoutPassword, const QString& password) {
    const Authority authority = authorityOf(urlWithoutPassword);
    const qsizetype at = authority.text.lastIndexOf(QLatin1Char('@'));
    // Without a user part there is no place for the password, and it is dropped.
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
