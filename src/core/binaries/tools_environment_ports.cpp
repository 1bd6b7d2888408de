/*
 * Reads the auto-update choice from a preference store that it does not keep alive.
 */
#include "core/binaries/tools_environment_ports.h"

#include "core/binaries/ytdlp_auto_update_key.h"
#include "core/storage/preferences/preference_store.h"

#include <stdexcept>

namespace korvel {

StoredYtdlpAutoUpdate::StoredYtdlpAutoUpdate(std::weak_ptr<PreferenceStore> store)
    : m_store(std::move(store))
{
}

bool StoredYtdlpAutoUpdate::enabled() const
{
    // The locked pointer keeps the store alive for this read; a missing value counts as on.
    const auto store = m_store.lock();
    if (!store)
        throw std::runtime_error("the preference store is closed");
    return store->getBool(ytdlpAutoUpdatePreferenceKey).value_or(true);
}

} // namespace korvel
