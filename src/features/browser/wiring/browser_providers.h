#pragma once

#include "core/providers/provider.h"

namespace korvel {

class BrowserBookmarkService;
class BrowserHistoryService;
class BrowserRequestRules;
class ExternalBrowser;

// The request rules of the shared web view profile, following the
// browser's switches.
extern const Provider<BrowserRequestRules> browserRequestRulesProvider;
// The lists the browser adds to and the settings clear.
// The desktop's browser for "Open in system browser".
extern const Provider<ExternalBrowser> externalBrowserProvider;
extern const Provider<BrowserHistoryService> browserHistoryServiceProvider;
extern const Provider<BrowserBookmarkService> browserBookmarkServiceProvider;

} // namespace korvel
