#pragma once

#include "core/config/brand_config.h"

namespace korvel {

// Row sizes of the downloads list for a brand and density; only Dunvale has
// a compact density.
struct DownloadListRowGeometry {
    int rowMinHeight = 72;
    int thumbnailWidth = 96;
    int thumbnailHeight = 54;
    int actionLaneWidth = 250;
    int actionButtonSize = 38;
    int actionIconSize = 18;
    int titleSize = 16;
    int listCornerRadius = 6;

    static DownloadListRowGeometry of(Brand brand, bool compact);
};

} // namespace korvel
