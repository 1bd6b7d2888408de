#pragma once

#include "core/network/network_monitor_service.h"
#include "core/network/connectivity_service.h"

#include <memory>
#include <optional>

namespace korvel {

// What the operating system says about the network: whether any connection
// is up, and whether it is Wi-Fi or Ethernet. onlineChanged carries one value
// per connectivity change.
class PlatformNetworkMonitor final : public NetworkMonitorService {
    Q_OBJECT
public:
    explicit PlatformNetworkMonitor(std::shared_ptr<ConnectivityService> connectivity, QObject* parent = nullptr);

    QCoro::Task<bool> isOnline() override { return isOnline(false); }
    QCoro::Task<bool> isOnline(bool assumeOnlineOnError);
    QCoro::Task<bool> isWifi();
    static bool allowsWifiOnly(const QList<ConnectionKind>& connections);

private:
    // The current connections; none (after a warning) when the platform cannot be asked.
    QCoro::Task<std::optional<QList<ConnectionKind>>> connections(QString failureText);

    std::shared_ptr<ConnectivityService> m_connectivity;
};

} // namespace korvel
