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

// "Vault" in the application support folder.
extern const Provider<VaultPathResolver> vaultPathsProvider;
extern const Provider<VaultKeyService> vaultKeyServiceProvider;
extern const Provider<VaultRepository> vaultRepositoryProvider;
extern const Provider<VaultCapacityRepository> vaultCapacityRepositoryProvider;
extern const Provider<VaultMoveService> vaultMoveServiceProvider;
extern const Provider<VaultDirectDownloadAdmission> vaultDirectDownloadAdmissionProvider;
extern const Provider<VaultDirectDownloadCleanupService> vaultDirectDownloadCleanupProvider;
extern const Provider<VaultReconciliationService> vaultReconciliationServiceProvider;
extern const Provider<VaultNotifier> vaultNotifierProvider;

} // namespace korvel::vault
