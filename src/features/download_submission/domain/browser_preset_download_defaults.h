#pragma once

#include "features/download_model/domain/entities/start_download_request.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/media_types/domain/media_preferences.h"
#include "features/settings/domain/format_preset.h"
#include "features/settings/domain/settings_state.h"

#include <QStringList>
#include <optional>

namespace korvel {

// What a download handed over by a browser takes from the active preset and
// the settings: the preset's choices where it makes them, the settings'
// otherwise.
struct BrowserDownloadDefaults {
    VideoCodecPreference videoCodec = VideoCodecPreference::h264;
    AudioCodecPreference audioCodec = AudioCodecPreference::aac;
    FpsPreference fps = FpsPreference::auto_;
    bool subtitlesEnabled = false;
    QStringList subtitlesLanguages;
    QString subtitlesFormat;
    bool embedSubtitles = false;
    bool includeAutoSubs = false;
    bool autoSubsOnly = false;
    bool requireSubtitles = false;
    // The file options by the preset and the settings, the settings' proxy
    // and region; the rest of the fetch keeps the record's defaults.
    DownloadOptions downloadOptions;
    // The preset's own save location (the vault marker included), trimmed;
    // none when it has none.
    std::optional<QString> saveLocation;
    // The preset prefers a subtitle language that only the page's subtitle
    // inventory can settle.
    bool needsSubtitleInventory = false;
    // The inventory lacks the preferred subtitle and the preset blocks then.
    bool preferredSubtitleUnavailable = false;
};

namespace BrowserPresetDownloadDefaults {

struct Options {
    bool mediaAllowsSubtitles = true;
    // yt-dlp picks the subtitles while it extracts, so no inventory is read first.
    bool resolveSubtitlesInSingleYtDlpPass = false;
    // The page's extracted media, whose subtitles settle the preferred language.
    std::optional<VideoInfo> videoInfo;
};

BrowserDownloadDefaults resolve(const FormatPresetExtended& preset, const SettingsState& settings,
                                const Options& options = {});

// Puts the codecs, frame rate, subtitles and download options the defaults
// give into a download's request.
void applyTo(StartDownloadRequest& request, const BrowserDownloadDefaults& defaults);

} // namespace BrowserPresetDownloadDefaults

} // namespace korvel
