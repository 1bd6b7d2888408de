#include "features/browser/preferences/browser_switch.h"

#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

#include <stdexcept>

namespace korvel {

BrowserSwitchNotifier::BrowserSwitchNotifier(std::shared_ptr<PreferenceStore> preferences, QString key,
                                             QObject* parent)
    : StateNotifier<bool>(true, parent)
    , m_preferences(std::move(preferences))
    , m_key(std::move(key))
{
    if (!m_preferences)
        throw std::invalid_argument("BrowserSwitchNotifier needs a preference store");
    try {
        setState(m_preferences->getBool(m_key).value_or(true));
    } catch (const std::exception&) {
        // A value of another type leaves the switch on.
    }
}

QCoro::Task<> BrowserSwitchNotifier::toggle()
{
    const bool next = !state();
    setState(next);
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    auto writing = preferences->setBool(m_key, next);
    co_await std::move(writing);
}

void BrowserSwitchNotifier::flip()
{
    detach(toggle(), this);
}

namespace {
Provider<BrowserSwitchNotifier> switchProvider(const char* name, const char* key)
{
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

} // namespace korvel
