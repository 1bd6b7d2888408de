#pragma once

#include "core/providers/current_value.h"
#include "features/settings/domain/download_settings.h"
#include "features/settings/domain/settings_screen_writes.h"

#include <memory>

namespace korvel {

class Clock;
class PreferenceStore;
class SettingsLocalDatasource;
class SettingsStore;

// Where the settings a download reads are kept: the process's settings
// store, the settings keys and the preference store under them (each as the
// container holds it when read), and the clock of the speed limit's hours.
struct DownloadSettingsStorage {
    std::shared_ptr<SettingsStore> store;
    CurrentValue<SettingsLocalDatasource> keys;
    CurrentValue<PreferenceStore> preferences;
    std::shared_ptr<const Clock> clock;
};

// The settings as the settings store holds them, the active preset with its
// working configuration, the speed limit now, and the quality fallback
// switch and the platform choices as their keys hold them, each read when
// asked. A save folder that is gone is replaced in
// the active preset's working configuration where that held it, else
// through `writes`.
class StoredDownloadSettings : public virtual DownloadSettings {
public:
    StoredDownloadSettings(DownloadSettingsStorage storage, std::shared_ptr<SettingsScreenWrites> writes);
    ~StoredDownloadSettings() override;

    SettingsState settings() const override;
    ActivePresetState activePreset() const override;
    std::optional<PlatformQualityPreference> platformPreference(VideoPlatform platform) const override;
    bool qualityFallbackEnabled() const override;
    QCoro::Task<void> savePlatformPreference(PlatformQualityPreference choice) override;
    std::optional<qint64> speedLimitBytes() const override;
    QCoro::Task<bool> replaceSaveFolder(QString gone, QString chosen) override;

private:
    DownloadSettingsStorage m_storage;
    std::shared_ptr<SettingsScreenWrites> m_writes;
};

} // namespace korvel
