/*
 * Checks, masks and takes apart proxy addresses, and turns them into yt-dlp arguments.
 * normalizeProxyUrl sets the rules, and parseProxyEndpoint runs it first so that its own steps can
 * rely on them. The parsed Uri is used along with the written authority, because details such as
 * an explicit port are judged from the text as typed.
 */
#include "core/utils/url/proxy_url_text.h"

#include "core/utils/url/safe_uri.h"

#include <QRegularExpression>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Covers white space and the control characters 0 to 31 and 127 to 159. Outer blanks are trimmed
// before this test, so it refuses those inside.
bool isForbiddenCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return c.isSpace() || u <= 31 || (u >= 127 && u <= 159);
}

// The text from after "://" up to the first "/", "?" or "#".
QStringView authorityOf(QStringView text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    return text.mid(start, end - start);
}

bool validEscapes(QStringView text)
{
    // Finds a "%" not followed by two hex digits: "%41" passes, "%4G" and a final "%" do not.
    static const QRegularExpression badEscape(u"%(?![0-9A-Fa-f]{2})"_s);
    return !badEscape.match(text).hasMatch();
}

bool validHostPort(QStringView hostPort)
{
    // The last colon splits "[::1]:1080" into "[::1]" and "1080". A missing port or an empty host
    // is refused, and so is an IPv6 host without brackets.
    const qsizetype colon = hostPort.lastIndexOf(u':');
    if (colon <= 0 || colon == hostPort.size() - 1)
        return false;
    const QStringView host = hostPort.left(colon);
    if (host.contains(u':') && !(host.startsWith(u'[') && host.endsWith(u']')))
        return false;
    // No name a resolver takes is longer (RFC 1035).
    if (host.size() > 253)
        return false;
    const QStringView port = hostPort.mid(colon + 1);
    // toInt alone would also take a sign, as in "+80".
    for (QChar c : port) {
        if (c < u'0' || c > u'9')
            return false;
    }
    bool ok = false;
    const int value = port.toInt(&ok);
    return ok && value >= 1 && value <= 65535;
}

// When strict decoding throws, the repaired text is tried; an error from that second attempt
// reaches the caller.
QString percentDecoded(const QString& text)
{
    try {
        return Uri::decodeComponent(text, false);
    } catch (const UriFormatError&) {
        return Uri::decodeComponent(repairedQuery(text), false);
    }
}

} // namespace

std::optional<QString> normalizeProxyUrl(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty() || std::any_of(trimmed.begin(), trimmed.end(), isForbiddenCharacter))
        return std::nullopt;
    const qsizetype separator = trimmed.indexOf("://"_L1);
    if (separator <= 0)
        return std::nullopt;
    const auto uri = Uri::tryParse(trimmed);
    if (!uri)
        return std::nullopt;
    const QString& scheme = uri->scheme();
    if (scheme != "http"_L1 && scheme != "https"_L1 && scheme != "socks5"_L1)
        return std::nullopt;
    if (!uri->hasAuthority() || uri->host().isEmpty() || uri->hasQuery() || uri->hasFragment())
        return std::nullopt;
    if (!uri->path().isEmpty() && uri->path() != "/"_L1)
        return std::nullopt;

    const QStringView authority = authorityOf(trimmed, separator + 3);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (!validHostPort(at < 0 ? authority : authority.mid(at + 1)))
        return std::nullopt;
    // A literal "@" in a user name or password has to be written as "%40".
    if (authority.count(u'@') > 1)
        return std::nullopt;
    if (at >= 0) {
        const QStringView userInfo = authority.left(at);
        const qsizetype colon = userInfo.indexOf(u':');
        // The user name must not be empty, while the password may be missing or empty.
        if ((colon < 0 ? userInfo : userInfo.left(colon)).isEmpty() || !validEscapes(userInfo))
            return std::nullopt;
    }
    // The text is returned as written, not rebuilt from the Uri, so the port and the escapes stay
    // as typed.
    return trimmed;
}

QString maskProxyCredentials(const QString& text)
{
    const qsizetype separator = text.indexOf("://"_L1);
    const qsizetype start = separator < 0 ? 0 : separator + 3;
    const QStringView authority = authorityOf(text, start);
    if (authority.isEmpty())
        return text;
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at < 0)
        return text;
    const QStringView userInfo = authority.left(at);
    const qsizetype colon = userInfo.indexOf(u':');
    const QString kept = colon < 0 ? QString() : userInfo.left(colon + 1).toString();
    return text.left(start) + kept + u"\u2022\u2022\u2022\u2022"_s + text.mid(start + at);
}

QString ProxyEndpoint::address() const
{
    // An IPv6 host needs brackets, or its colons would run into the one before the port.
    const QString shownHost = host.contains(u':') ? u"["_s + host + u"]"_s : host;
    return shownHost + u":"_s + QString::number(port);
}

std::optional<ProxyEndpoint> parseProxyEndpoint(const QString& proxyUrl)
{
    const auto accepted = normalizeProxyUrl(proxyUrl);
    if (!accepted)
        return std::nullopt;
    const Uri uri = Uri::parse(*accepted);
    ProxyEndpoint endpoint;
    endpoint.scheme = uri.scheme();
    endpoint.host = uri.host();
    // The written port, even where it equals the scheme's default.
    const QStringView authority = authorityOf(*accepted, accepted->indexOf("://"_L1) + 3);
    endpoint.port = authority.mid(authority.lastIndexOf(u':') + 1).toInt();
    if (authority.contains(u'@')) {
        const QString userInfo = authority.left(authority.lastIndexOf(u'@')).toString();
        // Split at the first colon and before decoding: "a:b:c" gives the password "b:c", and
        // "%3A" in a user name does not act as the separator.
        const qsizetype colon = userInfo.indexOf(u':');
        endpoint.user = percentDecoded(colon < 0 ? userInfo : userInfo.left(colon));
        endpoint.password = colon < 0 ? QString() : percentDecoded(userInfo.mid(colon + 1));
    }
    return endpoint;
}

QStringList ytdlpProxyArgs(const std::optional<QString>& proxyUrl)
{
    if (!proxyUrl || proxyUrl->isEmpty())
        return {};
    const qsizetype separator = proxyUrl->indexOf("://"_L1);
    // An address with user information gives no arguments, which keeps the password off the
    // command line. An empty list therefore does not prove that no proxy is set.
    if (authorityOf(*proxyUrl, separator < 0 ? 0 : separator + 3).contains(u'@'))
        return {};
    return {u"--proxy"_s, *proxyUrl};
}

} // namespace korvel
