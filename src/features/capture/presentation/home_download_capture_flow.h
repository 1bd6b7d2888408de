#pragma once

#include "features/capture/presentation/capture_download_coordinator.h"

#include <functional>
#include <memory>

namespace korvel {

class HomeDownloadController;

// Binds the coordinator's extraction, choice and start to the home flow's
// own services, read through `home` at each use so a rebuilt flow is the one
// used; a start follows the home flow's folder, library and start rules.
void bindCaptureDirectStart(CaptureDownloadCoordinator::Services& services,
                            std::function<std::shared_ptr<HomeDownloadController>()> home);

} // namespace korvel
