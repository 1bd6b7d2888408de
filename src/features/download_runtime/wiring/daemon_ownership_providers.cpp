/*
 * Supplies the switch for the daemon-run direct engine, off here, and the ownership service that
 * the control operations ask for once the switch reads true.
 */
#include "bridge/engine_lib.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/async/detach.h"
#include "features/download_runtime/data/download_store/native_daemon_ownership_service.h"

namespace korvel {

const Provider<bool> daemonDirectEngineEnabledProvider(QStringLiteral("daemonDirectEngineEnabledProvider"),
                                                       [](ProviderRef&) {
                                                           // While this is false the control operations pass a
                                                           // null daemon on and do not build the service below.
                                                           return std::make_shared<bool>(false);
                                                       });

const Provider<NativeDaemonOwnershipService> daemonDownloadOwnershipServiceProvider(
    QStringLiteral("daemonDownloadOwnershipServiceProvider"), [](ProviderRef& ref) {
        auto service = std::make_shared<NativeDaemonOwnershipService>(
            ref.watchShared(downloadLocalDataSourceProvider),
            std::make_shared<DownloadNativeDataSource>(bridge::EngineLib::shared()),
            ref.readShared(timerSourceProvider), ref.readShared(clockProvider));
        // The dispose callback cannot await the service's asynchronous dispose(), so that work is
        // detached. The captured pointer keeps the service alive until the callback runs.
        ref.onDispose([service] { detach(service->dispose(), nullptr); });
        return service;
    });

} // namespace korvel
