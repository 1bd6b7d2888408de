#pragma once

#include "core/network/connectivity_provider.h"
#include "core/providers/provider.h"
#include "features/download_runtime/domain/runtime/download_network_probe.h"

namespace korvel {

// The Wi-Fi, reachability and link probes over the connectivity events.
extern const Provider<DownloadNetworkProbe> downloadNetworkProbeProvider;

} // namespace korvel
