/*
 * Adds two things to the stored download settings: saving format defaults and reading the TikTok
 * profile. Both look up their source at each call, and both have an answer for when it is missing:
 * false for the save, nullopt for the profile.
 */
#include "features/url_intake/data/stored_intake_settings.h"

#include "features/url_intake/data/format_defaults_save.h"
#include "features/url_intake/domain/settings_write_path.h"
#include "features/download_submission/domain/tiktok_download_profile_ports.h"

namespace korvel {

namespace {

// Gives saveFormatDefaults, which is no coroutine itself, a task to return when there is no write
// path.
QCoro::Task<bool> nothingSaved() {
    co_return false;
}

} // namespace

StoredIntakeSettings::StoredIntakeSettings(DownloadSettingsStorage storage,
                                           std::shared_ptr<SettingsScreenWrites> screenWrites,
                                           std::shared_ptr<SettingsWritePaths> defaultsWrites,
                                           std::weak_ptr<TikTokDownloadProfileOptions> profile)
    : StoredDownloadSettings(std::move(storage), std::move(screenWrites))
    , m_defaultsWrites(std::move(defaultsWrites))
    , m_profile(std::move(profile)) {}

QCoro::Task<bool> StoredIntakeSettings::saveFormatDefaults(DownloadConfig config) {
    std::shared_ptr<SettingsWritePath> settings = m_defaultsWrites->current();
    if (!settings)
        return nothingSaved();
    // The write path and the configuration move into the task, so the running save uses nothing of
    // this object.
    return saveFormatOverridesAsDefaults(std::move(settings), std::move(config));
}

std::optional<TikTokDownloadOptions> StoredIntakeSettings::tiktokDownloadProfile() const {
    const auto profile = m_profile.lock();
    return profile ? std::optional(profile->options()) : std::nullopt;
}

} // namespace korvel
