#pragma once

#include "features/download_model/domain/entities/download_config.h"
#include "features/settings/domain/download_settings.h"
#include "features/download_model/domain/services/tiktok_download_options.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// What the download flows read and write of the person's settings: the
// settings' own part, and the format defaults and the TikTok profile that
// the home flows keep beside them.
class IntakeSettings : public virtual DownloadSettings {
public:
    // Makes a configuration's format overrides the settings' defaults; false
    // when the settings refused a write.
    virtual QCoro::Task<bool> saveFormatDefaults(DownloadConfig config) = 0;
    // The remembered TikTok output profile; none when never chosen.
    virtual std::optional<TikTokDownloadOptions> tiktokDownloadProfile() const = 0;
};

} // namespace korvel
