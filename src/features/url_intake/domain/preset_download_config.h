#pragma once

#include "features/downloads/domain/entities/download_config.h"
#include "features/downloads/domain/entities/video_info.h"
#include "features/settings/domain/format_preset.h"

namespace korvel {

// Whether a preset or a saved platform choice can decide for the media on its
// own: a carousel, or images beside videos, needs the user's own pick.
bool canApplySavedChoice(const VideoInfo& info);
// The download configuration of one quality under a preset's format choices.
DownloadConfig buildConfigFromPreset(const FormatPresetExtended& preset, const Quality& quality);

} // namespace korvel
