#pragma once

#include "features/settings/domain/format_preset.h"
#include "features/download_model/domain/services/tiktok_download_options.h"

#include <QString>
#include <optional>

namespace korvel {

// A TikTok execution item's stored options: the outputs to download and the
// format preset to download them with, when there is one.
struct TikTokExecutionOptionsResolution {
    TikTokDownloadOptions options;
    std::optional<FormatPresetExtended> preset;
};

// Reads back the options a TikTok item of a source execution was stored
// with: a TikTok options document (its preset under "advancedPreset"), or a
// plain format preset with the default outputs.
namespace TikTokExecutionOptionsResolver {
// None for text that is no JSON object, that reads as neither, or whose
// values have the wrong types.
std::optional<TikTokExecutionOptionsResolution> tryResolve(const QString& text);
} // namespace TikTokExecutionOptionsResolver

} // namespace korvel
