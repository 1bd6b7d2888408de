#pragma once

#include "features/download_model/domain/entities/download_config.h"
#include "features/download_model/domain/services/resolution_filter_utils.h"
#include "features/settings/domain/format_preset.h"
#include "core/utils/url/video_platform.h"

namespace korvel {

struct PresetMatchOutcome {
    enum class Kind { matched, scopeMismatch, noCandidate, blocked };
    Kind kind = Kind::noCandidate;
    // Set for matched only.
    std::optional<Quality> quality;
};

// Picks one offered quality from a preset alone; never throws.
class PresetQualityMatcher final {
public:
    static PresetMatchOutcome match(const QList<Quality>& offered, const FormatPresetExtended& preset,
                                    VideoPlatform platform);
};

} // namespace korvel
