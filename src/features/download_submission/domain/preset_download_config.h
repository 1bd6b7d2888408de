#pragma once

#include "features/download_model/domain/entities/download_config.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/settings/domain/format_preset.h"
#include "features/download_submission/domain/batch_download_plan.h"

#include <optional>

namespace korvel {

// The download configuration of one quality under a preset's format choices.
DownloadConfig buildConfigFromPreset(const FormatPresetExtended& preset, const Quality& quality);

// How a download was planned without asking anybody.
enum class AutomaticPlanRoute { onlyQuality, allImages, presetMatch };
struct AutomaticPlan {
    BatchDownloadPlan plan;
    AutomaticPlanRoute route = AutomaticPlanRoute::onlyQuality;
};
// The plan of extracted media that needs nobody's choice, under the preset
// (none in manual mode): its only quality, all images of a gallery, or the
// quality the preset matches; none when somebody has to choose.
std::optional<AutomaticPlan> automaticDownloadPlan(const VideoInfo& info,
                                                   const std::optional<FormatPresetExtended>& preset);

} // namespace korvel
