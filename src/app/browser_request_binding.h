#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>

namespace korvel {

class ProviderContainer;

// Binds the downloads' request contexts to the companion browser's vault,
// sealed in the secret storage of the process.
ProviderOverride browserDirectRequestVaultOverride();

// Start-up's one purge of the request contexts older than a day, on the
// vault the downloads use; never fails.
QCoro::Task<> purgeExpiredBrowserRequests(ProviderContainer& container);

} // namespace korvel
