#pragma once

#include "features/settings/domain/platform_quality_preference.h"

#include <qcorotask.h>
#include <utility>
#include <vector>

namespace korvel {

using PlatformPreferenceMap = std::vector<std::pair<VideoPlatform, PlatformQualityPreference>>;

// The stored format choices of the sites, one per site.
class PlatformPreferenceRecords {
public:
    virtual ~PlatformPreferenceRecords() = default;

    // Readable entries in stored order.
    virtual PlatformPreferenceMap getPlatformPreferences() const = 0;
    // Rewrites one site's choice; answers whether the store took it.
    virtual QCoro::Task<bool> savePlatformPreference(VideoPlatform platform, PlatformQualityPreference preference) = 0;
};

} // namespace korvel
