#include "features/browser/presentation/browser_switch.h"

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

} // namespace korvel
