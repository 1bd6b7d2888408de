#pragma once

#include "core/providers/provider.h"

namespace korvel::vault {

class VaultNotifier;
class VaultResetCleanup;
class VaultResetCoordinator;
class VaultStartupMaintenance;

// The downloads' side of a reset: their cancel and the browser secrets kept for them.
extern const Provider<VaultResetCleanup> vaultResetCleanupProvider;
extern const Provider<VaultResetCoordinator> vaultResetCoordinatorProvider;
// Run once per container: the pending reset, else the reconciliation.
extern const Provider<VaultStartupMaintenance> vaultStartupMaintenanceProvider;
extern const Provider<VaultNotifier> vaultNotifierProvider;

} // namespace korvel::vault
