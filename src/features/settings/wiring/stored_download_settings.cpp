#include "features/settings/wiring/stored_download_settings.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/utils/required_port.h"
#include "features/settings/data/settings_local_datasource.h"
#include "features/settings/data/stored_active_preset.h"
#include "features/settings/domain/settings_repository.h"
#include "features/settings/domain/settings_speed_limit.h"
#include "features/settings/domain/settings_store.h"
#include "features/settings/domain/stored_proxy_snapshot.h"
#include "features/settings/wiring/settings_repository_providers.h"
#include "features/settings/wiring/settings_store_providers.h"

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

StoredDownloadSettings::StoredDownloadSettings(ProviderContainer& container,
                                               std::shared_ptr<SettingsScreenWrites> writes)
    : m_store(container.readShared(settingsStoreProvider))
    , m_repository(container, settingsRepositoryProvider)
    , m_datasource(container, settingsLocalDatasourceProvider)
    , m_preferences(container, sharedPreferencesProvider)
    , m_proxy(storedProxySnapshot(m_store))
    , m_clock(container.readShared(clockProvider))
    , m_writes(requiredPort(std::move(writes), "StoredDownloadSettings", "SettingsScreenWrites")) {}

StoredDownloadSettings::~StoredDownloadSettings() = default;

SettingsState StoredDownloadSettings::settings() const {
    return m_store->settings();
}

ActivePresetState StoredDownloadSettings::activePreset() const {
    return m_store->activePreset();
}

std::optional<PlatformQualityPreference> StoredDownloadSettings::platformPreference(VideoPlatform platform) const {
    for (const auto& [site, preference] : m_datasource()->getPlatformPreferences())
        if (site == platform)
            return preference;
    return std::nullopt;
}

bool StoredDownloadSettings::qualityFallbackEnabled() const {
    return m_repository()->read(Settings::qualityFallbackEnabled);
}

QCoro::Task<void> StoredDownloadSettings::savePlatformPreference(PlatformQualityPreference choice) {
    return m_writes->savePlatformPreference(std::move(choice));
}

ProxyRouteSnapshot StoredDownloadSettings::proxyRoute() const {
    return captureProxyRoute(*m_proxy);
}

std::optional<qint64> StoredDownloadSettings::speedLimitBytes() const {
    return resolveSpeedLimitBytesAt(m_store->settings(), *m_clock);
}

QCoro::Task<bool> StoredDownloadSettings::replaceSaveFolder(QString gone, QString chosen) {
    return replaceSaveFolderIn(m_store, m_preferences(), m_writes, std::move(gone), std::move(chosen));
}

} // namespace korvel
