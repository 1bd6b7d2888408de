/*
 * Works out which proxy a URL goes through, either from the proxy environment variables or from
 * Windows Internet settings printed as registry text. environmentProxyChoice answers for one URL
 * with a route text, "PROXY host:port" or "DIRECT", after checking the no-proxy list.
 * SystemProxySettings instead holds one server for http and one for https plus bypass patterns,
 * and proxyFor chooses among them for each URL.
 */
#include "core/network/system_proxy_settings.h"

#include "core/utils/process/process_environment.h"

#include <QRegularExpression>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The lower-case name wins, but a blank value counts as unset and lets the upper-case one through.
QString firstSet(const Environment& environment, const QString& lower, const QString& upper)
{
    const QString value = environment.value(lower).trimmed();
    return value.isEmpty() ? environment.value(upper).trimmed() : value;
}

// An environment proxy value: an optional scheme, user information, host and
// port; the port defaults to 1080 as curl has it.
std::optional<QString> environmentProxyAddress(const QString& value)
{
    QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Without a scheme, QUrl would take "proxy:3128" as scheme "proxy" with path "3128" and find
    // no host.
    if (!text.contains("://"_L1))
        text.prepend("http://"_L1);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // QUrl::host() drops the brackets of an IPv6 address, so they are put back to keep the port
    // apart: "user@[::1]" becomes "[::1]:1080". The scheme and user information are not part of
    // the result.
    const QString host = url.host().contains(u':') ? u"["_s + url.host() + u"]"_s : url.host();
    return host + u":"_s + QString::number(url.port(1080));
}

bool excludedByNoProxy(const QString& host, int port, const QString& noProxy)
{
    for (QString entry : noProxy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry.isEmpty())
            continue;
        if (entry == "*"_L1)
            return true;
        const qsizetype colon = entry.lastIndexOf(u':');
        // A trailing number limits the entry to that port: "example.com:8080" is skipped for port
        // 443. The bracket test keeps "[::1]" from being split inside the address.
        if (colon > 0 && !entry.endsWith(u']') && entry.mid(colon + 1).toInt() > 0) {
            if (entry.mid(colon + 1).toInt() != port)
                continue;
            entry = entry.left(colon);
        }
        if (entry.startsWith(u'.'))
            entry = entry.mid(1);
        if (entry.startsWith(u'[') && entry.endsWith(u']'))
            entry = entry.mid(1, entry.size() - 2);
        // The added dot holds the match to whole labels: "example.com" covers "api.example.com"
        // but not "myexample.com". As a leading dot was removed above, ".example.com" covers
        // "example.com" too.
        if (host == entry || host.endsWith(u"."_s + entry))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> proxyHostPort(const QString& text)
{
    QString value = text.trimmed();
    const qsizetype scheme = value.indexOf("://"_L1);
    if (scheme >= 0)
        value = value.mid(scheme + 3);
    if (value.endsWith(u'/'))
        value.chop(1);
    // A bare host gets port 80, so "proxy" becomes "proxy:80".
    if (!value.isEmpty() && !value.contains(u':') && !value.contains(u'/'))
        return value + u":80"_s;
    const qsizetype colon = value.lastIndexOf(u':');
    // Refuses an empty host such as ":8080" as well as text without a colon.
    if (colon < 1)
        return std::nullopt;
    const QString port = value.mid(colon + 1);
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    bool ok = false;
    const int number = port.toInt(&ok);
    // The digit test is needed besides toInt, which would also accept a sign as in "+80".
    if (!digits.match(port).hasMatch() || !ok || number < 1 || number > 65535)
        return std::nullopt;
    return value;
}

bool proxyBypassMatches(const QString& pattern, const QString& host)
{
    // This Windows marker covers names without a dot: "printer" matches, "printer.lan" does not.
    if (pattern == "<local>"_L1)
        return !host.contains(u'.');
    if (pattern.contains(u'/'))
        return false;
    // Only the star is a wildcard. The pieces around it are escaped, so the dot in "10.*" is
    // literal. A leading dot gets a star: ".lan" matches "nas.lan" but not "lan".
    const QString full = pattern.startsWith(u'.') ? u"*"_s + pattern : pattern;
    QStringList pieces;
    for (const QString& piece : full.split(u'*'))
        pieces.append(QRegularExpression::escape(piece));
    const QRegularExpression regex(QRegularExpression::anchoredPattern(pieces.join(u".*"_s)));
    return regex.match(host).hasMatch();
}

std::optional<QString> SystemProxySettings::proxyFor(const QUrl& url) const
{
    // Matching is case-sensitive, so the host is lowered here to agree with the patterns, which
    // parseWindowsInternetSettings lowers too.
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    for (const QString& pattern : bypass) {
        if (proxyBypassMatches(pattern, host))
            return std::nullopt;
    }
    return url.scheme().toLower() == "https"_L1 ? httpsServer : httpServer;
}

SystemProxySettings SystemProxySettings::parseWindowsInternetSettings(const QString& output)
{
    // Matches indented lines of name, type and value. From "  ProxyServer  REG_SZ  proxy:8080" it
    // captures "ProxyServer" and "proxy:8080"; a key path that starts at the margin does not
    // match.
    static const QRegularExpression line(u"^\\s+(\\S+)\\s+REG_\\w+\\s+(.*?)\\s*$"_s);
    QMap<QString, QString> values;
    for (const QString& text : output.split(QRegularExpression(u"\\r?\\n"_s))) {
        const auto match = line.match(text);
        // The first line for a name wins over later ones.
        if (match.hasMatch() && !values.contains(match.captured(1)))
            values.insert(match.captured(1), match.captured(2));
    }
    QString enable = values.value(u"ProxyEnable"_s).toLower();
    if (const qsizetype prefix = enable.indexOf("0x"_L1); prefix >= 0)
        enable.remove(prefix, 2);
    bool ok = false;
    // The number is read as hexadecimal after "0x" is removed, so "0x1" means on. A missing or
    // unreadable value counts as off and gives empty settings.
    if (enable.toLongLong(&ok, 16) != 1 || !ok)
        return {};
    const QString server = values.value(u"ProxyServer"_s).trimmed();
    if (server.isEmpty())
        return {};
    SystemProxySettings settings;
    // "http=a:80;https=b:81" sets each server by itself and ignores other schemes, while a plain
    // "a:80" serves both.
    if (server.contains(u'=')) {
        for (const QString& entry : server.split(u';')) {
            const qsizetype eq = entry.indexOf(u'=');
            if (eq < 0)
                continue;
            const QString scheme = entry.left(eq).trimmed().toLower();
            if (scheme == "http"_L1)
                settings.httpServer = proxyHostPort(entry.mid(eq + 1));
            else if (scheme == "https"_L1)
                settings.httpsServer = proxyHostPort(entry.mid(eq + 1));
        }
    } else {
        settings.httpServer = settings.httpsServer = proxyHostPort(server);
    }
    for (const QString& entry : values.value(u"ProxyOverride"_s).split(u';')) {
        const QString pattern = entry.trimmed().toLower();
        if (!pattern.isEmpty())
            settings.bypass.append(pattern);
    }
    return settings;
}

SystemProxySettings SystemProxySettings::fromEnvironment(const Environment& environment)
{
    SystemProxySettings settings;
    settings.httpServer = environmentProxyAddress(firstSet(environment, u"http_proxy"_s, u"HTTP_PROXY"_s));
    settings.httpsServer = environmentProxyAddress(firstSet(environment, u"https_proxy"_s, u"HTTPS_PROXY"_s));
    return settings;
}

QCoro::Task<SystemProxySettings> SystemProxySettings::read(std::chrono::milliseconds)
{
    co_return fromEnvironment(processEnvironment());
}

QString environmentProxyChoice(const QUrl& url, const Environment& environment)
{
    const QString scheme = url.scheme().toLower();
    QString value;
    if (scheme == "http"_L1)
        value = firstSet(environment, u"http_proxy"_s, u"HTTP_PROXY"_s);
    else if (scheme == "https"_L1)
        value = firstSet(environment, u"https_proxy"_s, u"HTTPS_PROXY"_s);
    // Schemes other than http and https leave the value empty, which leads to "DIRECT".
    const auto address = environmentProxyAddress(value);
    if (!address)
        return u"DIRECT"_s;
    const QString noProxy = firstSet(environment, u"no_proxy"_s, u"NO_PROXY"_s);
    // This is the port of the target, not of the proxy. An https URL without a port counts as 443,
    // so the entry "example.com:443" excludes it.
    const int port = url.port(scheme == "https"_L1 ? 443 : 80);
    if (excludedByNoProxy(url.host().toLower(), port, noProxy))
        return u"DIRECT"_s;
    return u"PROXY "_s + *address;
}

Environment processEnvironment()
{
    return processEnvironmentAs<Environment>();
}

} // namespace korvel
