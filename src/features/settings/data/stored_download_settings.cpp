#include "features/settings/data/stored_download_settings.h"

#include "core/utils/required_port.h"
#include "features/settings/data/settings_local_datasource.h"
#include "features/settings/data/stored_active_preset.h"
#include "features/settings/domain/settings_speed_limit.h"
#include "features/settings/domain/settings_store.h"

namespace korvel {

namespace {

// The active preset's folder when that is the gone one, else the download folder setting.
QCoro::Task<bool> replaceSaveFolderIn(std::shared_ptr<SettingsStore> held, std::shared_ptr<PreferenceStore> store,
                                      std::shared_ptr<SettingsScreenWrites> writes, QString gone,
                                      QString chosen) {
    FormatPresetExtended config = held->activePreset().currentConfig;
    if (config.saveLocation && config.saveLocation->trimmed() == gone) {
        config.saveLocation = chosen;
        auto writing = writeCurrentConfig(std::move(held), std::move(store), std::move(config));
        co_await std::move(writing);
        co_return true;
    }
    auto saving = writes->saveDownloadFolder(std::move(chosen));
    co_return co_await std::move(saving);
}

} // namespace

StoredDownloadSettings::StoredDownloadSettings(DownloadSettingsStorage storage,
                                               std::shared_ptr<SettingsScreenWrites> writes)
    : m_storage(std::move(storage))
    , m_writes(requiredPort(std::move(writes), "StoredDownloadSettings", "SettingsScreenWrites")) {}

StoredDownloadSettings::~StoredDownloadSettings() = default;

SettingsState StoredDownloadSettings::settings() const {
    return m_storage.store->settings();
}

ActivePresetState StoredDownloadSettings::activePreset() const {
    return m_storage.store->activePreset();
}

std::optional<PlatformQualityPreference> StoredDownloadSettings::platformPreference(VideoPlatform platform) const {
    for (const auto& [site, preference] : m_storage.keys()->getPlatformPreferences())
        if (site == platform)
            return preference;
    return std::nullopt;
}

bool StoredDownloadSettings::qualityFallbackEnabled() const {
    return m_storage.keys()->read(Settings::qualityFallbackEnabled);
}

QCoro::Task<void> StoredDownloadSettings::savePlatformPreference(PlatformQualityPreference choice) {
    return m_writes->savePlatformPreference(std::move(choice));
}

std::optional<qint64> StoredDownloadSettings::speedLimitBytes() const {
    return resolveSpeedLimitBytesAt(m_storage.store->settings(), *m_storage.clock);
}

QCoro::Task<bool> StoredDownloadSettings::replaceSaveFolder(QString gone, QString chosen) {
    return replaceSaveFolderIn(m_storage.store, m_storage.preferences(), m_writes, std::move(gone),
                               std::move(chosen));
}

} // namespace korvel
