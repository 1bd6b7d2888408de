/*
 * Translates the connectivity service's lists of connection kinds into online and Wi-Fi answers.
 * Changes are forwarded as onlineChanged, while direct questions go through connections(), which
 * turns a failed check into a logged warning and an empty optional. Each caller then picks its own
 * answer for that case.
 */
#include "core/network/platform_network_monitor.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"

namespace korvel {

PlatformNetworkMonitor::PlatformNetworkMonitor(std::shared_ptr<ConnectivityService> connectivity, QObject* parent)
    : NetworkMonitorService(parent)
    , m_connectivity(std::move(connectivity))
{
    connect(m_connectivity.get(), &ConnectivityService::connectivityChanged, this,
            [this](const QList<ConnectionKind>& connections) {
                // Offline means the list contains `none`; an empty list therefore counts as
                // online.
                Q_EMIT onlineChanged(!connections.contains(ConnectionKind::none));
            });
    connect(m_connectivity.get(), &ConnectivityService::connectivityError, this, [](const QString& error) {
        appLogger().warning(QStringLiteral("Connectivity change stream failed; network banner degraded: ") + error);
    });
}

QCoro::Task<std::optional<QList<ConnectionKind>>> PlatformNetworkMonitor::connections(QString failureText)
{
    // Keeps the service alive while the check is suspended, even if this monitor is destroyed
    // meanwhile.
    auto connectivity = m_connectivity;
    std::optional<QList<ConnectionKind>> current;
    try {
        auto checking = connectivity->checkConnectivity();
        current = co_await std::move(checking);
    } catch (...) {
        appLogger().warning(failureText + errorText(std::current_exception()));
    }
    co_return current;
}

QCoro::Task<bool> PlatformNetworkMonitor::isOnline(bool assumeOnlineOnError)
{
    auto asking = connections(QStringLiteral("Connectivity online check failed: "));
    const auto current = co_await std::move(asking);
    // The caller's assumption is used only when the check failed, never to override a real answer.
    co_return current ? !current->contains(ConnectionKind::none) : assumeOnlineOnError;
}

QCoro::Task<bool> PlatformNetworkMonitor::isWifi()
{
    auto asking = connections(QStringLiteral("Connectivity WiFi check failed: "));
    const auto current = co_await std::move(asking);
    // A failed check counts as not being on Wi-Fi.
    co_return current && allowsWifiOnly(*current);
}

bool PlatformNetworkMonitor::allowsWifiOnly(const QList<ConnectionKind>& connections)
{
    // Ethernet passes too, so a wired machine is not held back by a Wi-Fi-only rule. Other kinds
    // in the list do not matter.
    return connections.contains(ConnectionKind::wifi) || connections.contains(ConnectionKind::ethernet);
}

} // namespace korvel
