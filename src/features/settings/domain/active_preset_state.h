#pragma once

#include "features/settings/domain/format_preset.h"

namespace korvel {

// The active preset, the working configuration edited from it and manual mode.
struct ActivePresetState {
    QString activePresetId;
    FormatPresetExtended activePreset;
    FormatPresetExtended currentConfig;
    bool useManualMode = false;

    // The working configuration differs from the active preset in a field
    // that changes what is downloaded (not id, name, scope or dates).
    bool isModified() const;
    // The preset as the active one and its working configuration, manual mode off.
    static ActivePresetState automaticFor(const FormatPresetExtended& preset);
    // Every new state counts as a change for watchers.
    bool operator==(const ActivePresetState& other) const { return this == &other; }
};

} // namespace korvel
