#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/settings/domain/platform_quality_preference.h"

#include <optional>

namespace korvel {

// A saved platform choice resolved against the qualities of one item.
struct PlatformPreferenceResolution {
    bool matched = false;
    std::optional<Quality> quality;
    // The exact quality was not offered; the nearest of its kind was taken.
    bool exactUnavailable = false;
};

PlatformPreferenceResolution resolveQualityForPlatformPreference(const PlatformQualityPreference& preference,
                                                                 const QList<Quality>& qualities);

// The quality of a gallery-dl result that downloads every image, else none.
std::optional<Quality> allImagesQuality(const VideoInfo& info);

} // namespace korvel
