#pragma once

#include "features/settings/domain/active_preset_state.h"
#include "features/settings/domain/format_preset.h"

#include <memory>
#include <qcorotask.h>

namespace korvel {

class SettingsStore;

// Where the active preset's id, its working configuration and manual mode
// are kept between runs.
class ActivePresetKeys {
public:
    virtual ~ActivePresetKeys() = default;
    // The active preset as the keys hold it, looked up in `presets`. Writes nothing.
    virtual ActivePresetState stored(const QList<FormatPresetExtended>& presets) const = 0;
    // Shows the working configuration in `held` and stores it; a refused or
    // failed write is taken back (unless a newer configuration replaced it
    // meanwhile) and reaches the caller.
    virtual QCoro::Task<> writeCurrentConfig(std::shared_ptr<SettingsStore> held,
                                             FormatPresetExtended config) = 0;
    // Throws the store's refusal.
    virtual QCoro::Task<> writeManualMode(bool manual) = 0;
    // True once stored.
    virtual QCoro::Task<bool> writeActivePresetId(QString id) = 0;
    virtual QCoro::Task<bool> forgetCurrentConfig() = 0;
};

} // namespace korvel
