#pragma once

#include "features/settings/domain/active_preset_state.h"
#include "features/settings/domain/platform_quality_preference.h"
#include "features/settings/domain/settings_state.h"

#include <optional>
#include <qcorotask.h>

namespace korvel {

// What a download reads and changes of the person's settings: the settings,
// the active preset, the saved quality choices and the folders.
class DownloadSettings {
public:
    virtual ~DownloadSettings() = default;

    virtual SettingsState settings() const = 0;
    virtual ActivePresetState activePreset() const = 0;
    virtual std::optional<PlatformQualityPreference> platformPreference(VideoPlatform platform) const = 0;
    virtual bool qualityFallbackEnabled() const = 0;
    // Remembers a quality choice for its platform.
    virtual QCoro::Task<void> savePlatformPreference(PlatformQualityPreference choice) = 0;
    virtual std::optional<qint64> speedLimitBytes() const = 0;
    // Keeps a folder chosen in place of a save folder that is gone where the
    // gone one was set (the active preset or the download folder setting);
    // false when the write was refused.
    virtual QCoro::Task<bool> replaceSaveFolder(QString gone, QString chosen) = 0;
};

} // namespace korvel
