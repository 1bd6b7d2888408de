/*
 * Builds the platform's network probe from the connectivity source, a timer source and a monotonic
 * clock, and derives the internet reachability check from that same probe. The queue's Wi-Fi rule
 * asks this probe as well.
 */
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"

namespace korvel {

const Provider<DownloadNetworkProbe> downloadNetworkProbeProvider(
    QStringLiteral("downloadNetworkProbeProvider"), [](ProviderRef& ref) {
        // A monotonic clock keeps measured spans right when the wall clock is changed.
        return platformDownloadNetworkProbe(ref.watchShared(downloadConnectivityProvider),
                                            ref.readShared(timerSourceProvider), ref.readShared(monotonicClockProvider));
    });

const Provider<DownloadInternetReachability> downloadInternetReachabilityProvider(
    QStringLiteral("downloadInternetReachabilityProvider"),
    [](ProviderRef& ref) { return internetReachabilityOver(ref.readShared(downloadNetworkProbeProvider)); });

} // namespace korvel
