#pragma once

#include "core/providers/provider.h"

namespace korvel {

// Binds the downloads' request contexts to the companion browser's vault,
// sealed in the secret storage of the process.
ProviderOverride browserDirectRequestVaultOverride();

} // namespace korvel
