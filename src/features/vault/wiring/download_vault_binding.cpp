/*
 * Gathers the vault's notifier, paths, moves, cleanup and capacity from their providers into one
 * port object, which the downloads code can use without knowing those classes.
 */
#include "core/providers/provider_container.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/vault/wiring/vault_download_port.h"
#include "features/vault/presentation/vault_notifier.h"
#include "features/vault/wiring/vault_providers.h"
#include "features/vault/wiring/vault_store_providers.h"

namespace korvel {

// The downloads notifier's vault: its lock state, inbox test, move, release
// and reservations.
const Provider<std::shared_ptr<DownloadVaultPort>> downloadVaultProvider(
    QStringLiteral("downloadVaultProvider"), [](ProviderRef& ref) {
        vault::VaultDownloadPort::Services services;
        services.notifier = ref.watchShared(vault::vaultNotifierProvider);
        services.paths = ref.watchShared(vault::vaultPathsProvider);
        services.moves = ref.watchShared(vault::vaultMoveServiceProvider);
        services.cleanup = ref.watchShared(vault::vaultDirectDownloadCleanupProvider);
        services.capacity = ref.watchShared(vault::vaultCapacityRepositoryProvider);
        // The provided type is itself a shared pointer, and the factory returns a shared pointer
        // to that type, so there are two layers: the inner pointer owns the port, the outer one
        // owns the inner.
        return std::make_shared<std::shared_ptr<DownloadVaultPort>>(std::make_shared<vault::VaultDownloadPort>(std::move(services)));
    });

} // namespace korvel
