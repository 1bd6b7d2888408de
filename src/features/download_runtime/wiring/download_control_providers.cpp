/*
 * Assembles the control operations for existing rows from the yt-dlp, native direct and gallery
 * routes. One repository, one yt-dlp source, one output-check service and one set of run services
 * are fetched first and then handed to the retry runner and the native route, so both engines
 * share timers and progress throttling. The gallery binding is there before the operations are, so
 * the finished operations are written back into it at the end.
 */
#include "features/download_runtime/wiring/download_control_providers.h"

#include "bridge/engine_lib.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/network/user_agent_service.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/data/direct_download/download_native_datasource.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/native_daemon_ownership_service.h"
#include "features/download_runtime/data/orchestration/gallery_download_route.h"
#include "features/download_runtime/data/orchestration/ytdlp_engine_bindings.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/data/orchestration_control/native_direct_download_route.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/download_runtime/wiring/download_output_checks.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/download_runtime/wiring/gallery_route_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

namespace korvel {

namespace {

// What every yt-dlp run of the process shares.
YtDlpRetryServices retryServicesFor(ProviderRef& ref, const std::shared_ptr<DownloadRepositoryImpl>& repository,
                                    const std::shared_ptr<YtDlpDataSource>& source,
                                    const std::shared_ptr<FileIntegrityService>& integrity) {
    YtDlpRetryServices services;
    // The same repository goes in twice, as the retry's store and as the repository of the run it
    // starts, so both work on the same rows.
    services.store = repository;
    YtDlpRunServices& run = services.run;
    run.repository = repository;
    run.engine = std::make_shared<YtDlpDataSourceRunEngine>(source);
    run.fileIntegrity = integrity;
    // Fills the timers, the write throttle and the other shared members. The factory below copies
    // run.timers and run.progressWrites into the native route, so this must happen before services
    // is returned.
    bindRunServices(ref, run);
    return services;
}

} // namespace

const Provider<DownloadControlOperations> downloadControlOperationsProvider(
    QStringLiteral("downloadControlOperationsProvider"), [](ProviderRef& ref) {
        const auto repository = ref.watchShared(downloadRepositoryProvider);
        const auto source = ref.watchShared(ytdlpDataSourceProvider);
        // One service over the same source the runs use; the yt-dlp runs, the native route and the
        // control operations all get this pointer.
        const auto integrity = downloadOutputChecksOver(ref, source);
        const auto services = retryServicesFor(ref, repository, source, integrity);

        NativeDirectDownloadDeps nativeDeps;
        nativeDeps.repository = repository;
        nativeDeps.native = std::make_shared<DownloadNativeDataSource>(bridge::EngineLib::shared());
        nativeDeps.timers = services.run.timers;
        nativeDeps.progressWrites = services.run.progressWrites;
        nativeDeps.integrity = integrity;
        // Every native direct start passes a desktop browser's identity.
        nativeDeps.userAgent = [agents = std::make_shared<UserAgentService>()] {
            // The agent service is made once and kept by the lambda, while the pick happens at
            // each call, so two starts may carry different agents.
            return std::optional<QString>(agents->getRandomUserAgent());
        };
        // Stays null while the switch is off. The native route and the control operations both get
        // this pointer, so they agree on whether a daemon takes part.
        std::shared_ptr<NativeDaemonOwnershipService> daemon;
        if (ref.watch(daemonDirectEngineEnabledProvider))
            daemon = ref.watchShared(daemonDownloadOwnershipServiceProvider);
        nativeDeps.daemon = daemon;
        // The launcher's plans read this resolver provider too, so direct starts and restarted
        // rows take their proxy from one place.
        nativeDeps.proxy = ref.readShared(proxySnapshotResolverProvider);

        DownloadControlDeps deps;
        deps.repository = repository;
        deps.ytdlp = std::make_shared<YtDlpDataSourceControl>(source);
        // services is not moved here because its timers are read again below.
        deps.ytdlpRetry = std::make_shared<YtDlpRetryRunner>(services);
        const DownloadVaultRules& vaultRules = ref.watch(downloadVaultRulesProvider);
        deps.vaultAdmission = vaultRules.admission;
        deps.releaseVaultCapacity = vaultRules.releaseAfterFinalStop;
        deps.fileIntegrity = integrity;
        // nativeDeps is given away here; what is still needed afterwards comes from services,
        // daemon and integrity.
        deps.native = std::make_shared<NativeDirectDownloadRoute>(std::move(nativeDeps));
        deps.daemon = daemon;
        deps.timers = services.run.timers;
        deps.random = ref.readShared(downloadRandomProvider);
        deps.refererHolder = ref.readShared(downloadRefererHolderProvider);
        deps.temporaryFolder = ref.read(pathServiceProvider).temporaryDirectory();
        const auto gallery = ref.watchShared(galleryRouteBindingProvider);
        deps.gallery = gallery->route;
        // The two sides need each other: the constructor takes the gallery route through deps, and
        // the binding's control slot can be filled only once the operations exist.
        auto operations = std::make_shared<DownloadControlOperations>(std::move(deps));
        *gallery->control = operations;
        return operations;
    });

} // namespace korvel
