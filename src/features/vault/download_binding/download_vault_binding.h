#pragma once

#include "core/providers/provider.h"

#include <vector>

namespace korvel {

// Binds the downloads to the vault: the notifier's vault port (lock state,
// inbox test, move, release, reservations) and the store's admission rules
// and release after a final stop.
std::vector<ProviderOverride> downloadVaultOverrides();

} // namespace korvel
