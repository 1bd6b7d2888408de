#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>
#include <vector>

namespace korvel {

class ProviderContainer;

// Binds the downloads' request contexts and session credentials to the
// companion browser's vaults, sealed in the secret storage of the process.
std::vector<ProviderOverride> browserVaultOverrides();

// Start-up's one purge of the request contexts and credentials older than a
// day, on the vaults the downloads use; never fails.
QCoro::Task<> purgeExpiredBrowserSecrets(ProviderContainer& container);

} // namespace korvel
