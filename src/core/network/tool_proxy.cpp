#include "core/network/tool_proxy.h"

#include "core/network/proxy_url.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <qcoroabstractsocket.h>
#include <qcorosignal.h>
#include <vector>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

std::optional<AppProxy> AppProxy::parse(const std::optional<QString>& text)
{
    const auto endpoint = text ? parseProxyEndpoint(*text) : std::nullopt;
    if (!endpoint || endpoint->scheme != "http"_L1 || endpoint->host.isEmpty())
        return std::nullopt;
    AppProxy proxy{endpoint->host, endpoint->port, std::nullopt};
    if (endpoint->user)
        proxy.credentials = std::make_pair(*endpoint->user, endpoint->password);
    return proxy;
}

QString AppProxy::address() const
{
    return (host.contains(u':') ? u"["_s + host + u"]"_s : host) + u":"_s + QString::number(port);
}

QString toolProxyRoute(const QUrl& url, const std::optional<QString>& appProxyAddress, const Environment& environment,
                       const SystemProxySettings& system, const QSet<QString>& unreachable)
{
    const QString host = url.host().toLower();
    if (host == "localhost"_L1 || host.startsWith("127."_L1) || host == "::1"_L1)
        return u"DIRECT"_s;
    QStringList candidates;
    const auto add = [&](const QString& candidate) {
        if (!candidates.contains(candidate))
            candidates.append(candidate);
    };
    if (appProxyAddress)
        add(u"PROXY "_s + *appProxyAddress);
    for (const QString& entry : environmentProxyChoice(url, environment).split(u';')) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty() && trimmed != "DIRECT"_L1)
            add(trimmed);
    }
    if (const auto systemProxy = system.proxyFor(url))
        add(u"PROXY "_s + *systemProxy);

    const auto isUnreachable = [&](const QString& candidate) {
        return unreachable.contains(candidate.mid(QStringLiteral("PROXY ").size()));
    };
    QStringList route;
    for (const QString& candidate : candidates) {
        if (!isUnreachable(candidate))
            route.append(candidate);
    }
    route.append(u"DIRECT"_s);
    for (const QString& candidate : candidates) {
        if (isUnreachable(candidate))
            route.append(candidate);
    }
    return route.join(u"; "_s);
}

ToolProxy::ToolProxy(Hooks hooks, std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_clock(std::move(clock))
{
    if (!m_hooks.reachability)
        m_hooks.reachability = [](QString address) { return isReachable(std::move(address)); };
}

void ToolProxy::setAppProxyAddress(std::optional<QString> address)
{
    m_appAddress = std::move(address);
}

QString ToolProxy::findProxy(const QUrl& url) const
{
    return toolProxyRoute(url, m_appAddress, m_hooks.environment(), m_system, m_unreachable);
}

QSet<QString> ToolProxy::probeSet(const SystemProxySettings& system) const
{
    QSet<QString> addresses;
    for (const auto& address : {system.httpServer, system.httpsServer, m_appAddress}) {
        if (address)
            addresses.insert(*address);
    }
    return addresses;
}

QCoro::Task<> ToolProxy::readSystem()
{
    const Lifetime life(this);
    SystemProxySettings settings;
    try {
        settings = co_await m_hooks.systemReader(std::chrono::seconds(3));
    } catch (...) {
        settings = {};
    }
    if (!life)
        co_return;
    co_await probeEach(probeSet(settings));
    if (!life)
        co_return;
    m_system = settings;
    m_systemReadDone = true;
    Q_EMIT systemReadFinished();
}

QCoro::Task<> ToolProxy::ready()
{
    const Lifetime life(this);
    if (!m_systemReadStarted) {
        m_systemReadStarted = true;
        detach(readSystem(), this);
    }
    if (!m_systemReadDone)
        co_await qCoro(this, &ToolProxy::systemReadFinished);
    if (!life)
        co_return;
    for (int pass = 0; pass < 2; ++pass) {
        const bool fresh = m_lastProbe && m_clock->now() - *m_lastProbe < m_hooks.reprobeAfter
                           && m_lastProbeAddress == m_appAddress;
        if (fresh)
            co_return;
        if (!m_probing)
            detach(probeEach(probeSet(m_system)), this);
        if (m_probing)
            co_await qCoro(this, &ToolProxy::probeFinished);
        if (!life)
            co_return;
    }
}

QCoro::Task<> ToolProxy::probeEach(QSet<QString> addresses)
{
    const Lifetime life(this);
    m_probing = true;
    const std::optional<QString> seenAddress = m_appAddress;
    std::vector<std::pair<QString, QCoro::Task<bool>>> probes;
    for (const QString& address : addresses)
        probes.emplace_back(address, m_hooks.reachability(address));
    for (auto& [address, probe] : probes) {
        bool reachable = false;
        try {
            reachable = co_await std::move(probe);
        } catch (...) {
            reachable = false;
        }
        if (!life)
            co_return;
        if (reachable) {
            m_unreachable.remove(address);
        } else if (!m_unreachable.contains(address)) {
            m_unreachable.insert(address);
            qDebug().noquote() << "[ToolProxy] a proxy did not answer; it is tried after the direct connection";
        }
    }
    m_lastProbe = m_clock->now();
    m_lastProbeAddress = seenAddress;
    m_probing = false;
    Q_EMIT probeFinished();
}

QString ToolProxy::summary() const
{
    QStringList parts;
    if (m_appAddress)
        parts.append(m_unreachable.contains(*m_appAddress) ? u"app (unreachable)"_s : u"app"_s);
    const Environment environment = m_hooks.environment();
    for (const auto* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"}) {
        if (!environment.value(QLatin1StringView(name)).isEmpty()) {
            parts.append(u"env"_s);
            break;
        }
    }
    if (m_system.hasServer()) {
        const QString shown = m_system.httpsServer ? *m_system.httpsServer : *m_system.httpServer;
        parts.append(m_unreachable.contains(shown) ? u"system (unreachable)"_s : u"system"_s);
    }
    return parts.isEmpty() ? u"none"_s : parts.join(u'+');
}

QCoro::Task<bool> ToolProxy::isReachable(QString address, std::chrono::milliseconds lookupTimeout,
                                         std::chrono::milliseconds connectTimeout)
{
    const qsizetype colon = address.lastIndexOf(u':');
    if (colon <= 0)
        co_return false;
    QString host = address.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const int port = address.mid(colon + 1).toInt(&ok);
    if (host.isEmpty() || !ok || port < 1 || port > 65535)
        co_return false;

    // A name is resolved by the socket itself, within the lookup budget.
    const bool literal = !QHostAddress(host).isNull();
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(host, quint16(port));
    const bool connected =
        co_await qCoro(socket).waitForConnected(literal ? connectTimeout : lookupTimeout + connectTimeout);
    socket.abort();
    co_return connected;
}

} // namespace korvel
