/*
 * Builds the notifiers for four browser switches and for the chosen search engine. The switches go
 * through one factory and differ only in provider name and preference key, and the five notifiers
 * get their storage from the same preferences provider.
 */
#include "features/browser/wiring/browser_preference_providers.h"

#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"

namespace korvel {

namespace {
Provider<BrowserSwitchNotifier> switchProvider(const char* name, const char* key)
{
    // The lambda keeps the bare key pointer and may run long after this call returns, so the text
    // must outlive the provider, as the string literals passed below do.
    return Provider<BrowserSwitchNotifier>(QString::fromLatin1(name), [key](ProviderRef& ref) {
        return std::make_shared<BrowserSwitchNotifier>(ref.watchShared(sharedPreferencesProvider),
                                                       QString::fromLatin1(key));
    });
}
} // namespace

const Provider<BrowserSwitchNotifier> adBlockEnabledProvider =
    switchProvider("adBlockEnabledProvider", "browser_ad_block_enabled");
const Provider<BrowserSwitchNotifier> popupBlockEnabledProvider =
    switchProvider("popupBlockEnabledProvider", "browser_popup_block_enabled");
const Provider<BrowserSwitchNotifier> mediaSniffingEnabledProvider =
    switchProvider("mediaSniffingEnabledProvider", "browser_media_sniffing_enabled");
const Provider<BrowserSwitchNotifier> httpsEnforcementEnabledProvider =
    switchProvider("httpsEnforcementEnabledProvider", "browser_https_enforcement_enabled");

const Provider<SearchEngineNotifier>
    selectedSearchEngineProvider(QStringLiteral("selectedSearchEngineProvider"), [](ProviderRef& ref) {
        return std::make_shared<SearchEngineNotifier>(ref.watchShared(sharedPreferencesProvider));
    });

} // namespace korvel
