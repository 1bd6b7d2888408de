/*
 * Replaces a held value before emitting its signal, so a listener that reads the store back
 * already sees the new one.
 */
#include "features/settings/domain/settings_store.h"

namespace korvel {

void SettingsStore::setSettings(SettingsState next) {
    if (next == m_settings)
        return;
    m_settings = std::move(next);
    Q_EMIT settingsChanged();
}

void SettingsStore::setActivePreset(ActivePresetState next) {
    if (next == m_activePreset)
        return;
    m_activePreset = std::move(next);
    Q_EMIT activePresetChanged();
}

} // namespace korvel
