#pragma once

#include "features/download_runtime/data/orchestration_control/download_start_plan.h"

#include <memory>

namespace korvel {

class GalleryDownloadControl;
class ProviderContainer;

// What a restarted row's plan reads of the settings: the settings, the
// active preset, the next proxy and a fresh cookie file; no browser's
// cookies are read. The active preset is read from the container at each
// start, since a settings import replaces the controller; the container
// outlives what it gives. The gallery plan check is the caller's to add.
DownloadStartPlanBuilder::Sources downloadPlanSources(ProviderContainer& container);

// Whether the gallery route reads a row's saved plan.
std::shared_ptr<const GalleryPlanCheck>
galleryRoutePlanCheck(std::shared_ptr<const GalleryDownloadControl> gallery);

} // namespace korvel
