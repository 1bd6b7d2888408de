#pragma once

#include "features/download_model/domain/entities/download_config.h"
#include "features/download_model/domain/entities/video_info.h"

#include <optional>

namespace korvel {

enum class B1PolicyBlockReason { preferredAudio, preferredSubtitle, conversion };

// The settings the policy resolution falls back to.
struct PolicySettings {
    bool subtitlesEnabled = false;
    ContainerFormatPreference containerFormatPreference = ContainerFormatPreference::mp4;
};

struct B1PolicyResolution {
    DownloadConfig config;
    std::optional<B1PolicyBlockReason> blockReason;
};

// Applies a preset's audio, subtitle and conversion policies to a request.
class B1PolicyResolver final {
public:
    static B1PolicyResolution resolve(const VideoInfo& info, const DownloadConfig& config,
                                      const PolicySettings& settings, std::optional<bool> ffmpegAvailable);
    // Translation key of the message shown for a block reason.
    static QString messageKey(B1PolicyBlockReason reason);
};

} // namespace korvel
