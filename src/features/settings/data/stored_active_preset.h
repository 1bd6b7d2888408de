#pragma once

#include "features/settings/domain/active_preset_keys.h"

#include <memory>
#include <qcorotask.h>

namespace korvel {

class PreferenceStore;
class SettingsStore;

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

// The active preset's keys in the preference store.
class StoredActivePresetKeys final : public ActivePresetKeys {
public:
    explicit StoredActivePresetKeys(std::shared_ptr<PreferenceStore> store);

    ActivePresetState stored(const QList<FormatPresetExtended>& presets) const override;
    QCoro::Task<> writeCurrentConfig(std::shared_ptr<SettingsStore> held, FormatPresetExtended config) override;
    QCoro::Task<> writeManualMode(bool manual) override;
    QCoro::Task<bool> writeActivePresetId(QString id) override;
    QCoro::Task<bool> forgetCurrentConfig() override;

private:
    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace korvel
