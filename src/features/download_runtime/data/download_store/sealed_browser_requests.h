#pragma once

#include "core/providers/provider.h"
#include "features/download_runtime/data/download_store/download_store_collaborators.h"

#include <memory>

namespace korvel {

namespace browser {
class BrowserDirectRequestVault;
}
class Clock;

// One sealed vault of the companion browser's request contexts for the
// process, so the start-up purge and the downloads' reads and writes go
// through the same mutation chain.
extern const Provider<browser::BrowserDirectRequestVault> sealedBrowserRequestsProvider;

// The browser's request context as it applies to the one URL it was read for.
std::shared_ptr<BrowserDirectRequestVault> downloadBrowserRequests(std::shared_ptr<browser::BrowserDirectRequestVault> vault,
                                                                   std::shared_ptr<const Clock> clock);

} // namespace korvel
