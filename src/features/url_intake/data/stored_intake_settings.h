#pragma once

#include "features/settings/data/stored_download_settings.h"
#include "features/download_submission/domain/intake_settings.h"

#include <memory>

namespace korvel {

class SettingsWritePaths;
class TikTokDownloadProfileOptions;

// The settings as the settings feature serves them, with the format
// defaults written through the settings' write path as it is when asked and
// the TikTok profile the person holds now; none once that profile is gone.
class StoredIntakeSettings final : public IntakeSettings, public StoredDownloadSettings {
public:
    StoredIntakeSettings(DownloadSettingsStorage storage, std::shared_ptr<SettingsScreenWrites> screenWrites,
                         std::shared_ptr<SettingsWritePaths> defaultsWrites,
                         std::weak_ptr<TikTokDownloadProfileOptions> profile);

    QCoro::Task<bool> saveFormatDefaults(DownloadConfig config) override;
    std::optional<TikTokDownloadOptions> tiktokDownloadProfile() const override;

private:
    std::shared_ptr<SettingsWritePaths> m_defaultsWrites;
    std::weak_ptr<TikTokDownloadProfileOptions> m_profile;
};

} // namespace korvel
