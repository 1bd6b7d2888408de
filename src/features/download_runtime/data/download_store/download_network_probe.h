#pragma once

#include "core/network/connectivity_provider.h"
#include "core/providers/provider.h"
#include "features/download_runtime/domain/runtime/download_network_probe.h"

namespace korvel {

// The Wi-Fi, reachability and link probes over the connectivity events.
extern const Provider<DownloadNetworkProbe> downloadNetworkProbeProvider;

class MonotonicClock;
class TimerSource;

// The platform's network monitor and the reachability probe it sends through.
std::shared_ptr<DownloadNetworkProbe> platformDownloadNetworkProbe(std::shared_ptr<ConnectivityService> connectivity,
                                                                   std::shared_ptr<TimerSource> timers,
                                                                   std::shared_ptr<const MonotonicClock> elapsed);

} // namespace korvel
