#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <optional>

namespace korvel {

using Environment = QMap<QString, QString>;

// The proxies the system is set to use: an http and an https server
// ("host:port") and the lower-case bypass patterns.
struct SystemProxySettings {
    std::optional<QString> httpServer;
    std::optional<QString> httpsServer;
    QStringList bypass;

    bool hasServer() const { return httpServer || httpsServer; }
    // The server for the URL's scheme unless a bypass pattern matches its host.
    std::optional<QString> proxyFor(const QUrl& url) const;

    // Settings from the text of a Windows "Internet Settings" registry query.
    static SystemProxySettings parseWindowsInternetSettings(const QString& output);
    // On Linux the system proxy is given by the proxy environment variables.
    static SystemProxySettings fromEnvironment(const Environment& environment);
    // The current user's settings; empty on any failure.
    static QCoro::Task<SystemProxySettings> read(std::chrono::milliseconds timeout = std::chrono::seconds(3));
    bool operator==(const SystemProxySettings&) const = default;
};

// "host:port" of a proxy server text: scheme and one final "/" dropped, port
// 80 added to a bare host; none when the port is not 1 to 65535.
std::optional<QString> proxyHostPort(const QString& text);
// One Windows bypass pattern against a lower-case host.
bool proxyBypassMatches(const QString& pattern, const QString& host);

// The standard environment proxy choice for a URL: "PROXY host:port" from
// http_proxy/HTTP_PROXY or https_proxy/HTTPS_PROXY unless no_proxy/NO_PROXY
// excludes the host, else "DIRECT".
QString environmentProxyChoice(const QUrl& url, const Environment& environment);

Environment processEnvironment();

} // namespace korvel
