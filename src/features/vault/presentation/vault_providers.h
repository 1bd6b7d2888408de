#pragma once

#include "core/providers/provider.h"

namespace korvel::vault {

class VaultCapacityRepository;
class VaultDirectDownloadAdmission;
class VaultDirectDownloadCleanupService;
class VaultKeyService;
class VaultMoveService;
class VaultNotifier;
class VaultPathResolver;
class VaultReconciliationService;
class VaultRepository;
class VaultResetCleanup;
class VaultResetCoordinator;
class VaultStartupMaintenance;

// "Vault" in the application support folder.
extern const Provider<VaultPathResolver> vaultPathsProvider;
extern const Provider<VaultKeyService> vaultKeyServiceProvider;
extern const Provider<VaultRepository> vaultRepositoryProvider;
extern const Provider<VaultCapacityRepository> vaultCapacityRepositoryProvider;
extern const Provider<VaultMoveService> vaultMoveServiceProvider;
extern const Provider<VaultDirectDownloadAdmission> vaultDirectDownloadAdmissionProvider;
extern const Provider<VaultDirectDownloadCleanupService> vaultDirectDownloadCleanupProvider;
extern const Provider<VaultReconciliationService> vaultReconciliationServiceProvider;
// The downloads' side of a reset: their cancel and the browser secrets kept for them.
extern const Provider<VaultResetCleanup> vaultResetCleanupProvider;
extern const Provider<VaultResetCoordinator> vaultResetCoordinatorProvider;
// Run once per container: the pending reset, else the reconciliation.
extern const Provider<VaultStartupMaintenance> vaultStartupMaintenanceProvider;
extern const Provider<VaultNotifier> vaultNotifierProvider;

} // namespace korvel::vault
