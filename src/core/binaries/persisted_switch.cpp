#include "core/binaries/persisted_switch.h"

#include "core/binaries/tool_preferences.h"

namespace korvel {

void PersistedSwitch::load(const ToolPreferences& preferences) {
    if (m_applied)
        return;
    try {
        m_on = preferences.flag(m_key).value_or(false);
    } catch (const std::exception&) {
        // An unreadable store leaves the switch as it was.
    }
}

void PersistedSwitch::apply(ToolPreferences& preferences, bool on) {
    m_applied = true;
    const bool changed = on != m_on;
    m_on = on;
    if (!changed)
        return;
    try {
        preferences.setFlag(m_key, on);
    } catch (const std::exception&) {
        // The value holds for this run; the next start reads the old one.
    }
}

} // namespace korvel
