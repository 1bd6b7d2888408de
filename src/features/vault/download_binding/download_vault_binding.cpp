/*
 * Makes a list with one override, which has downloadVaultProvider build a port on top of the
 * vault's services. The services are looked up inside the factory through its ref, not when the
 * list is made.
 */
#include "features/vault/download_binding/download_vault_binding.h"

#include "core/providers/provider_container.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/vault/download_binding/vault_download_port.h"
#include "features/vault/presentation/vault_notifier.h"
#include "features/vault/presentation/vault_providers.h"
#include "features/vault/store_wiring/vault_store_providers.h"

namespace korvel {

std::vector<ProviderOverride> downloadVaultOverrides() {
    std::vector<ProviderOverride> overrides;
    overrides.push_back(downloadVaultProvider.overrideWith([](ProviderRef& ref) {
        vault::VaultDownloadPort::Services services;
        services.notifier = ref.watchShared(vault::vaultNotifierProvider);
        services.paths = ref.watchShared(vault::vaultPathsProvider);
        services.moves = ref.watchShared(vault::vaultMoveServiceProvider);
        services.cleanup = ref.watchShared(vault::vaultDirectDownloadCleanupProvider);
        services.capacity = ref.watchShared(vault::vaultCapacityRepositoryProvider);
        // The provider's value is itself a shared_ptr to the port interface: the inner make_shared
        // builds the port, the outer one holds that pointer as the value.
        return std::make_shared<std::shared_ptr<DownloadVaultPort>>(std::make_shared<vault::VaultDownloadPort>(std::move(services)));
    }));
    return overrides;
}

} // namespace korvel
