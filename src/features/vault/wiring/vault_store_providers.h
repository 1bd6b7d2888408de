/*
 * Declares the providers through which the vault's path resolver, key service, repositories and
 * download services are reached, plus one function that asks a ProviderRef for a folder path. The
 * objects are only declared here, so including this header builds nothing.
 */
#pragma once

#include "core/providers/provider.h"

#include <QString>

namespace korvel {
class ProviderRef;
}

namespace korvel::vault {

// Forward declarations are enough because the classes appear only as template arguments; code that
// uses a provided object's members needs its full header.
class VaultCapacityRepository;
class VaultDirectDownloadAdmission;
class VaultDirectDownloadCleanupService;
class VaultKeyService;
class VaultMoveService;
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

// The download workspaces' folder, whose "<id>_<n>" folders a direct vault download owns.
QString vaultDownloadWorkspaceRoot(ProviderRef& ref);

} // namespace korvel::vault
