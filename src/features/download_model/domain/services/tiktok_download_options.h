#pragma once

#include "core/utils/json.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/settings/domain/format_preset.h"

#include <QList>
#include <optional>

namespace korvel {

// The outputs a user wants of one TikTok post, remembered as the TikTok
// download profile and stored with the posts of a source execution.
struct TikTokDownloadOptions {
    bool hdVideo = true;
    bool sdVideo = false;
    bool watermarkedVideo = false;
    bool mp3Audio = false;
    bool photos = true;
    // None: the preset's or the application's download folder.
    std::optional<QString> saveLocation;
    bool createLibraryFolder = true;

    bool operator==(const TikTokDownloadOptions&) const = default;
    bool hasAnyOutput() const { return hdVideo || sdVideo || watermarkedVideo || mp3Audio || photos; }

    // The stored form: a map of kind "tiktok_outputs" with at least one output
    // on; a "createLibraryFolder" of the wrong type throws nlohmann's type_error.
    static std::optional<TikTokDownloadOptions> tryFromJson(const Json& value);
    // The stored form, without a format preset.
    Json toJson() const;
    // The format preset stored beside the outputs ("advancedPreset"), else none.
    static std::optional<FormatPresetExtended> advancedPresetFromJson(const Json& value);
};

// The qualities of an extracted TikTok post to download for the chosen
// outputs: the direct matches in list order, then the best clean video, any
// video, the best audio and the numbered photos where a choice found none.
QList<Quality> selectTikTokProfileQualities(const VideoInfo& info, const TikTokDownloadOptions& options);

} // namespace korvel
