#pragma once

#include "core/providers/provider.h"
#include "features/download_runtime/domain/runtime/download_network_probe.h"

namespace korvel {

class ConnectivityService;

// Connectivity events, and the Wi-Fi, reachability and link probes.
extern const Provider<ConnectivityService> downloadConnectivityProvider;
extern const Provider<DownloadNetworkProbe> downloadNetworkProbeProvider;

} // namespace korvel
