#include "features/download_runtime/wiring/download_store_providers.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "core/utils/async/detach.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/native_daemon_ownership_service.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "features/download_runtime/wiring/current_output_checks.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"

namespace korvel {

const Provider<DownloadRepositoryImpl>
    downloadRepositoryProvider(QStringLiteral("downloadRepositoryProvider"), [](ProviderRef& ref) {
        DownloadRepositoryDeps deps;
        deps.localDataSource = ref.watchShared(downloadLocalDataSourceProvider);
        deps.timers = ref.watchShared(timerSourceProvider);
        deps.refererHolder = ref.readShared(downloadRefererHolderProvider);
        deps.playlistContextHolder = ref.readShared(playlistContextHolderProvider);
        deps.isInternetReachable = ref.read(downloadInternetReachabilityProvider).isInternetReachable;
        deps.directRequestVault = ref.watch(browserDirectRequestVaultProvider);
        deps.sessionCookieVault = ref.watch(browserSessionCookieVaultProvider);
        deps.vaultAdmission = ref.watch(downloadVaultRulesProvider).admission;
        // Starts and resumes are held while an update installs or the app quits.
        deps.workAdmissionGate = ref.readShared(processWorkAdmissionGateProvider);
        deps.tr = [](const QString& key) { return downloadText(key); };
        // A gallery file is checked before its row completes: a cut one fails it.
        deps.fileIntegrityService = currentOutputChecks(ref.container());
        if (ref.watch(daemonDirectEngineEnabledProvider)) {
            const auto daemon = ref.watchShared(daemonDownloadOwnershipServiceProvider);
            detach(daemon->startProjection(), nullptr);
            deps.daemonOwnership = daemon;
        }
        return std::make_shared<DownloadRepositoryImpl>(std::move(deps));
    });

const Provider<UserPlaylists> userPlaylistsProvider(QStringLiteral("userPlaylistsProvider"),
                                                    [](ProviderRef& ref) -> std::shared_ptr<UserPlaylists> {
                                                        return ref.watchShared(downloadRepositoryProvider);
                                                    });

const Provider<DownloadSourceLookup>
    downloadSourceLookupProvider(QStringLiteral("downloadSourceLookupProvider"),
                                 [](ProviderRef& ref) -> std::shared_ptr<DownloadSourceLookup> {
                                     return ref.watchShared(downloadLocalDataSourceProvider);
                                 });

} // namespace korvel
