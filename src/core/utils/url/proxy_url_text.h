#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// The trimmed text when it is scheme "://" [user [":" password] "@"] host ":"
// port with an optional final "/", the scheme http, https or socks5; else none.
std::optional<QString> normalizeProxyUrl(const std::optional<QString>& text);
// The text with the password (or a lone user name) shown as "••••".
QString maskProxyCredentials(const QString& text);

// The parts of an accepted proxy URL, user and password percent-decoded.
struct ProxyEndpoint {
    QString scheme; // lower-cased
    QString host;   // an IPv6 host without brackets
    int port = 0;
    std::optional<QString> user;
    QString password;
    // host:port with an IPv6 host in square brackets.
    QString address() const;
};
std::optional<ProxyEndpoint> parseProxyEndpoint(const QString& proxyUrl);

// "--proxy" and the URL; nothing for a proxy with credentials, which never
// goes on a command line.
QStringList ytdlpProxyArgs(const std::optional<QString>& proxyUrl);

} // namespace korvel
