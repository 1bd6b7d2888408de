#pragma once

#include "features/downloads/presentation/download_start_plan.h"

namespace korvel {

class ProviderContainer;

// What a restarted row's plan reads of the settings: the settings, the
// active preset, the next proxy and a fresh cookie file. The active preset
// is read from the container at each start, since a settings import
// replaces the controller; the container outlives what it gives.
DownloadStartPlanBuilder::Sources downloadPlanSources(ProviderContainer& container);

} // namespace korvel
