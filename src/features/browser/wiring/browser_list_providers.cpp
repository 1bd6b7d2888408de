/*
 * Registers the history and bookmark services, both built on the shared preferences, and offers
 * each a second time as a ClearableBrowserList. Code that only needs to clear a list can then
 * depend on that interface instead of the concrete service.
 */
#include "features/browser/domain/clearable_browser_list.h"

#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/browser/data/browser_stored_list.h"
#include "features/browser/wiring/browser_providers.h"

namespace korvel {

const Provider<BrowserHistoryService> browserHistoryServiceProvider(
    QStringLiteral("browserHistoryServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<BrowserHistoryService>(ref.watchShared(sharedPreferencesProvider));
    });

const Provider<BrowserBookmarkService> browserBookmarkServiceProvider(
    QStringLiteral("browserBookmarkServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<BrowserBookmarkService>(ref.watchShared(sharedPreferencesProvider));
    });

// Converts the service's pointer to its base type without making a second service, so clearing
// through it acts on the object the service provider handed out.
const Provider<ClearableBrowserList> browserHistoryListProvider(
    QStringLiteral("browserHistoryListProvider"), [](ProviderRef& ref) {
        return std::shared_ptr<ClearableBrowserList>(ref.watchShared(browserHistoryServiceProvider));
    });

const Provider<ClearableBrowserList> browserBookmarkListProvider(
    QStringLiteral("browserBookmarkListProvider"), [](ProviderRef& ref) {
        return std::shared_ptr<ClearableBrowserList>(ref.watchShared(browserBookmarkServiceProvider));
    });

} // namespace korvel
