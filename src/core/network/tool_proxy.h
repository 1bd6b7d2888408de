#pragma once

#include "core/network/system_proxy_settings.h"
#include "core/platform/clock.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// The application proxy as the tools client needs it.
struct AppProxy {
    QString host; // an IPv6 host without brackets
    int port = 0;
    std::optional<std::pair<QString, QString>> credentials;

    // An accepted http proxy URL with a host; none otherwise.
    static std::optional<AppProxy> parse(const std::optional<QString>& text);
    // host:port, the host in square brackets when it holds ":".
    QString address() const;
};

// The route of a managed-tool download ("PROXY h:p; DIRECT; PROXY h2:p2"):
// loopback hosts go direct; the application, environment and system proxies
// come in that order, those that failed their last probe after DIRECT.
QString toolProxyRoute(const QUrl& url, const std::optional<QString>& appProxyAddress, const Environment& environment,
                       const SystemProxySettings& system, const QSet<QString>& unreachable);

// Combines the application proxy, the environment proxies and the system
// proxy for the tools client, probing them so that a dead proxy is tried
// only after the direct connection.
class ToolProxy final : public QObject {
    Q_OBJECT
public:
    using Reachability = std::function<QCoro::Task<bool>(QString address)>;
    using SystemReader = std::function<QCoro::Task<SystemProxySettings>(std::chrono::milliseconds timeout)>;

    struct Hooks {
        std::function<Environment()> environment = processEnvironment;
        Reachability reachability;
        SystemReader systemReader = SystemProxySettings::read;
        Microseconds reprobeAfter = std::chrono::seconds(30);
    };

    ToolProxy(Hooks hooks, std::shared_ptr<const Clock> clock, QObject* parent = nullptr);

    void setAppProxyAddress(std::optional<QString> address);
    const std::optional<QString>& appProxyAddress() const { return m_appAddress; }
    // The route for the URL from the current values, without waiting.
    QString findProxy(const QUrl& url) const;
    // The system settings read once, and the proxies probed recently for the
    // current application proxy.
    QCoro::Task<> ready();
    // "app", "env" and "system" joined by "+", or "none".
    QString summary() const;
    const QSet<QString>& unreachable() const { return m_unreachable; }

    // Whether a TCP connection to host:port opens within the time-outs.
    static QCoro::Task<bool> isReachable(QString address, std::chrono::milliseconds lookupTimeout = std::chrono::seconds(3),
                                         std::chrono::milliseconds connectTimeout = std::chrono::seconds(2));

Q_SIGNALS:
    void systemReadFinished();
    void probeFinished();

private:
    QCoro::Task<> readSystem();
    QCoro::Task<> probeEach(QSet<QString> addresses);
    QSet<QString> probeSet(const SystemProxySettings& system) const;

    Hooks m_hooks;
    std::shared_ptr<const Clock> m_clock;
    std::optional<QString> m_appAddress;
    SystemProxySettings m_system;
    QSet<QString> m_unreachable;
    bool m_systemReadStarted = false;
    bool m_systemReadDone = false;
    bool m_probing = false;
    std::optional<Instant> m_lastProbe;
    std::optional<QString> m_lastProbeAddress;
};

} // namespace korvel
