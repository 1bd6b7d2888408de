#pragma once

#include <QString>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkProxyFactory;

namespace korvel {

class ToolProxy;

// The two process-wide HTTP clients. Callers share them and never own or
// close them: the general client follows the proxy environment variables,
// the tools client routes through ToolProxy and carries the application
// proxy's credentials.
class SharedHttpClient final {
public:
    static QNetworkAccessManager& instance();
    static QNetworkAccessManager& tools();
    static ToolProxy& toolProxy();
    // A new factory routing as the tools client does, for a client of its own
    // (the caller's manager takes ownership).
    static QNetworkProxyFactory* newToolsProxyFactory();
    // Applies the proxy URL setting to the tools client; none or an
    // unusable URL leaves it without an application proxy.
    static void useAppProxy(const std::optional<QString>& proxyUrl);
};

} // namespace korvel
