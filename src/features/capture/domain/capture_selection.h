#pragma once

#include "features/download_model/domain/entities/download_config.h"
#include "features/download_model/domain/entities/video_info.h"

#include <QString>
#include <optional>

namespace korvel {

// The format a popup download takes without asking: the quality, the
// configuration that goes with it (none for a plain pick) and the folder the
// preset names, if any.
struct CaptureSelection {
    Quality quality;
    std::optional<DownloadConfig> config;
    std::optional<QString> saveLocation;
    bool operator==(const CaptureSelection&) const = default;
};

// The selection with the audio track its configuration's language policy
// settles on; none when the policy wants a language the media lacks and its
// fallback is to block, so the user must decide.
std::optional<CaptureSelection> resolveCaptureAudioPolicy(const VideoInfo& info, CaptureSelection selection);

} // namespace korvel
