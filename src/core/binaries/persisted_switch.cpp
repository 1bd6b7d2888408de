#include "core/binaries/persisted_switch.h"

#include "core/binaries/tool_preferences.h"

namespace korvel {

void PersistedSwitch::load(const ToolPreferences& preferences) {
    if (m_applied)
        return;
    try {
        m_on = preferences.flag(m_key).value_or(false);
        m_matchesStore = true;
    } catch (const std::exception&) {
        // An unreadable store leaves the switch as it was.
    }
}

void PersistedSwitch::apply(ToolPreferences& preferences, bool on) {
    m_applied = true;
    // Applied before the first load, the stored value is unknown and may be
    // the opposite one: it is written all the same.
    const bool stored = m_matchesStore && on == m_on;
    m_on = on;
    if (stored)
        return;
    try {
        preferences.setFlag(m_key, on);
        m_matchesStore = true;
    } catch (const std::exception&) {
        // The value holds for this run; the next start reads the old one.
        m_matchesStore = false;
    }
}

} // namespace korvel
