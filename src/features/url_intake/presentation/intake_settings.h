#pragma once

#include "core/network/proxy_url.h"
#include "features/download_model/domain/entities/download_config.h"
#include "features/settings/domain/platform_quality_preference.h"
#include "features/settings/domain/settings_state.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/source_browse/domain/tiktok_download_options.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// What the download flows read and write of the person's settings: the
// settings, the active preset, the saved quality choices and the folders.
class IntakeSettings {
public:
    virtual ~IntakeSettings() = default;

    virtual SettingsState settings() const = 0;
    virtual ActivePresetState activePreset() const = 0;
    virtual std::optional<PlatformQualityPreference> platformPreference(VideoPlatform platform) const = 0;
    virtual bool qualityFallbackEnabled() const = 0;
    // Remembers a quality choice for its platform.
    virtual QCoro::Task<void> savePlatformPreference(PlatformQualityPreference choice) = 0;
    // Makes a configuration's format overrides the settings' defaults; false
    // when the settings refused a write.
    virtual QCoro::Task<bool> saveFormatDefaults(DownloadConfig config) = 0;
    // The proxy route of the settings as they stand.
    virtual ProxyRouteSnapshot proxyRoute() const = 0;
    virtual std::optional<qint64> speedLimitBytes() const = 0;
    // Keeps a folder chosen in place of a save folder that is gone where the
    // gone one was set (the active preset or the download folder setting);
    // false when the write was refused.
    virtual QCoro::Task<bool> replaceSaveFolder(QString gone, QString chosen) = 0;
    // The remembered TikTok output profile; none when never chosen.
    virtual std::optional<TikTokDownloadOptions> tiktokDownloadProfile() const = 0;
};

} // namespace korvel
