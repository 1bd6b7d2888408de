#pragma once

#include "features/settings/domain/active_preset_state.h"
#include "features/settings/domain/settings_state.h"

#include <QObject>

namespace korvel {

// The settings as they stand and the active preset, held once for the
// process and filled from storage when it is made. The settings notifier and
// the active-preset controller write it; whoever only reads them (the
// download road, the views) reads here, whether a writer is built or not,
// and hears of each change.
class SettingsStore final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const SettingsState& settings() const { return m_settings; }
    const ActivePresetState& activePreset() const { return m_activePreset; }

    // Listeners hear of a new value only when it differs.
    void setSettings(SettingsState next);
    void setActivePreset(ActivePresetState next);

Q_SIGNALS:
    void settingsChanged();
    void activePresetChanged();

private:
    SettingsState m_settings;
    ActivePresetState m_activePreset;
};

} // namespace korvel
