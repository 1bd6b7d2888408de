#pragma once

#include <QString>

namespace korvel {

class ToolPreferences;

// A process-wide switch kept in the preference store. A value applied since
// the process started wins over the stored one.
class PersistedSwitch final {
public:
    explicit PersistedSwitch(QString key)
        : m_key(std::move(key)) {}

    // Reads the stored value unless one was applied; absent reads as off.
    void load(const ToolPreferences& preferences);
    // Takes the value now and stores it unless the store is known to hold
    // it already; a failed write is ignored.
    void apply(ToolPreferences& preferences, bool on);
    bool isOn() const { return m_on; }
    bool wasApplied() const { return m_applied; }

private:
    QString m_key;
    bool m_on = false;
    bool m_applied = false;
    // The store is known to hold m_on: read or written since the start.
    bool m_matchesStore = false;
};

} // namespace korvel
