#pragma once

#include "core/providers/current_value.h"
#include "features/settings/domain/download_settings.h"

#include <memory>

namespace korvel {

class Clock;
class PreferenceStore;
class ProxySource;
class SettingsLocalDatasource;
class SettingsRepository;
class SettingsStore;

// The writes of a download that only the settings screens' notifiers can
// make with their full effect: a platform choice the preferences view lists,
// and the download folder setting with its saved notice and take-back.
class SettingsScreenWrites {
public:
    virtual ~SettingsScreenWrites() = default;

    virtual QCoro::Task<void> savePlatformPreference(PlatformQualityPreference choice) = 0;
    // False when the store refused the folder; the previous one stays.
    virtual QCoro::Task<bool> saveDownloadFolder(QString folder) = 0;
};

// The settings as the settings store holds them, the active preset with its
// working configuration, the proxy of each operation (the next of a
// configured rotation, else the single proxy setting), the speed limit now,
// and the quality fallback switch and the platform choices as stored, each
// read when asked. A save folder that is gone is replaced in the active
// preset's working configuration where that held it, else through `writes`.
class StoredDownloadSettings : public virtual DownloadSettings {
public:
    StoredDownloadSettings(ProviderContainer& container, std::shared_ptr<SettingsScreenWrites> writes);
    ~StoredDownloadSettings() override;

    SettingsState settings() const override;
    ActivePresetState activePreset() const override;
    std::optional<PlatformQualityPreference> platformPreference(VideoPlatform platform) const override;
    bool qualityFallbackEnabled() const override;
    QCoro::Task<void> savePlatformPreference(PlatformQualityPreference choice) override;
    ProxyRouteSnapshot proxyRoute() const override;
    std::optional<qint64> speedLimitBytes() const override;
    QCoro::Task<bool> replaceSaveFolder(QString gone, QString chosen) override;

private:
    std::shared_ptr<SettingsStore> m_store;
    CurrentValue<SettingsRepository> m_repository;
    CurrentValue<SettingsLocalDatasource> m_datasource;
    CurrentValue<PreferenceStore> m_preferences;
    std::shared_ptr<ProxySource> m_proxy;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<SettingsScreenWrites> m_writes;
};

} // namespace korvel
