#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>

namespace korvel {

class ConnectivityService;

// What the downloads ask of the network beyond the connectivity events:
// each answer as the platform services give it.
class DownloadNetworkProbe {
public:
    virtual ~DownloadNetworkProbe() = default;
    // The connection is Wi-Fi or Ethernet.
    virtual QCoro::Task<bool> isWifi() = 0;
    virtual QCoro::Task<bool> isInternetReachable() = 0;
    // Some network link is up.
    virtual QCoro::Task<bool> hasLink() = 0;
};

// Connectivity events, and the Wi-Fi, reachability and link probes.
extern const Provider<ConnectivityService> downloadConnectivityProvider;
extern const Provider<DownloadNetworkProbe> downloadNetworkProbeProvider;

} // namespace korvel
