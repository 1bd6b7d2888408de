/*
 * Wires the vault's lifecycle objects as a chain: the notifier needs the startup maintenance,
 * which needs the reset coordinator, which needs the reset cleanup. Asking for the notifier
 * therefore asks for all four, along with the paths, keys, moves and database they draw from
 * common providers. The cleanup's links back to the downloads are resolved late, when a reset uses
 * them, and not while the chain is built.
 */
#include "features/vault/wiring/vault_providers.h"

#include "core/config/brand_config.h"
#include "core/database/database_provider.h"
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/sealed_browser_requests.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/download_runtime/wiring/download_control_providers.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/data/vault_direct_downloads.h"
#include "features/vault/data/vault_inbox_moves.h"
#include "features/vault/data/vault_key_service.h"
#include "features/vault/data/vault_move_service.h"
#include "features/vault/data/vault_path_resolver.h"
#include "features/vault/data/vault_reconciliation_service.h"
#include "features/vault/data/vault_repository.h"
#include "features/vault/data/vault_reset_coordinator.h"
#include "features/vault/data/vault_startup_maintenance.h"
#include "features/vault/presentation/vault_notifier.h"
#include "features/vault/wiring/vault_store_providers.h"
#include "features/vault/wiring/downloads_vault_reset_cleanup.h"

#include <QDir>

namespace korvel::vault {

const Provider<VaultResetCleanup> vaultResetCleanupProvider(
    QStringLiteral("vaultResetCleanupProvider"), [](ProviderRef& ref) -> std::shared_ptr<VaultResetCleanup> {
        // Takes the container because the three values are looked up after this factory has
        // returned: each CurrentValue is given a provider, not the object behind it. Were they
        // watched here, building the notifier would build the downloads' control operations too.
        ProviderContainer& container = ref.container();
        return std::make_shared<DownloadsVaultResetCleanup>(DownloadsVaultResetCleanup::Parts{
            CurrentValue(container, downloadControlOperationsProvider),
            CurrentValue(container, sealedBrowserRequestsProvider),
            CurrentValue(container, browserSessionCookieVaultProvider)});
    });

const Provider<VaultResetCoordinator>
    vaultResetCoordinatorProvider(QStringLiteral("vaultResetCoordinatorProvider"), [](ProviderRef& ref) {
        VaultResetCoordinator::Deps deps;
        deps.database = ref.watchShared(databaseProvider);
        deps.paths = ref.watchShared(vaultPathsProvider);
        deps.keys = ref.watchShared(vaultKeyServiceProvider);
        deps.moves = ref.watchShared(vaultMoveServiceProvider);
        deps.reconciliation = ref.watchShared(vaultReconciliationServiceProvider);
        deps.cleanup = ref.watchShared(vaultResetCleanupProvider);
        // The reconciliation and the direct download cleanup get their folder from the same
        // function, so all three agree on the workspace.
        deps.workspaceRoot = vaultDownloadWorkspaceRoot(ref);
        return std::make_shared<VaultResetCoordinator>(std::move(deps));
    });

const Provider<VaultStartupMaintenance>
    vaultStartupMaintenanceProvider(QStringLiteral("vaultStartupMaintenanceProvider"), [](ProviderRef& ref) {
        // The maintenance and the reset coordinator take the reconciliation service from the same
        // provider.
        return std::make_shared<VaultStartupMaintenance>(ref.watchShared(vaultPathsProvider),
                                                         ref.watchShared(vaultReconciliationServiceProvider),
                                                         ref.watchShared(vaultResetCoordinatorProvider));
    });

const Provider<VaultNotifier> vaultNotifierProvider(QStringLiteral("vaultNotifierProvider"), [](ProviderRef& ref) {
    VaultNotifier::Deps deps;
    deps.keys = ref.watchShared(vaultKeyServiceProvider);
    // Made in place, without a provider of its own, from the same paths, moves and database
    // providers as the reset coordinator uses.
    deps.inbox = std::make_shared<VaultInboxMoves>(ref.watchShared(vaultPathsProvider),
                                                   ref.watchShared(vaultMoveServiceProvider),
                                                   ref.watchShared(databaseProvider));
    deps.timers = ref.readShared(timerSourceProvider);
    // The folders exist and the journals agree with them before anything can be unlocked or moved.
    const std::shared_ptr<VaultStartupMaintenance> maintenance = ref.watchShared(vaultStartupMaintenanceProvider);
    // The capture keeps the maintenance alive for as long as the notifier may ask for its
    // completion. Nothing is awaited while the provider is being built.
    deps.maintenance = [maintenance] { return maintenance->completion(); };
    return std::make_shared<VaultNotifier>(std::move(deps));
});

} // namespace korvel::vault
