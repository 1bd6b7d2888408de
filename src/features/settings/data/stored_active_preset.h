#pragma once

#include "features/settings/domain/active_preset_state.h"
#include "features/settings/domain/format_preset.h"

#include <memory>
#include <qcorotask.h>

namespace korvel {

class PreferenceStore;
class SettingsStore;

// The first preset with the id, else the list's default, else the built-in default.
FormatPresetExtended findPresetOrDefault(const QList<FormatPresetExtended>& presets, const QString& id);

// The active preset as its keys hold it: the stored id looked up in the
// presets (a first start takes the default preset with automatic codecs),
// the stored working configuration, else the preset, and manual mode.
// Writes nothing.
ActivePresetState storedActivePreset(const PreferenceStore& store, const QList<FormatPresetExtended>& presets);

// Shows the working configuration in `held` and stores it under
// "current_config"; a refused or failed write is taken back (unless a newer
// configuration replaced it meanwhile) and reaches the caller.
QCoro::Task<> writeCurrentConfig(std::shared_ptr<SettingsStore> held, std::shared_ptr<PreferenceStore> store,
                                 FormatPresetExtended config);

// Throws the store's refusal of the key's write.
QCoro::Task<> requirePreferenceWrite(QCoro::Task<bool> write, QString key);

} // namespace korvel
