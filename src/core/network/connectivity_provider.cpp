/*
 * Defines the provider that builds a QtConnectivityService and hands it out as the abstract
 * ConnectivityService, so readers depend on the interface alone.
 */
#include "core/network/connectivity_provider.h"

#include "core/network/connectivity_service.h"

namespace korvel {

const Provider<ConnectivityService>
    downloadConnectivityProvider(QStringLiteral("downloadConnectivityProvider"),
                                 [](ProviderRef&) -> std::shared_ptr<ConnectivityService> {
                                     return std::make_shared<QtConnectivityService>();
                                 });

} // namespace korvel
