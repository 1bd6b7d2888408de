#pragma once

#include <QCoroTask>

namespace korvel {

class ProviderContainer;

// Start-up's one purge of the request contexts and credentials older than a
// day, on the vaults the downloads use; never fails.
QCoro::Task<> purgeExpiredBrowserSecrets(ProviderContainer& container);

} // namespace korvel
