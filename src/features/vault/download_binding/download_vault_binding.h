#pragma once

#include "core/providers/provider.h"

#include <vector>

namespace korvel {

// Binds the downloads notifier to the vault: its vault port (lock state,
// inbox test, move, release, reservations).
std::vector<ProviderOverride> downloadVaultOverrides();

} // namespace korvel
