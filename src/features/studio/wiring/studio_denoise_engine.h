#pragma once

#include "features/studio/domain/studio_ports.h"

#include <memory>

namespace korvel {

class DeepFilterService;

// The AI denoise engine the conversion engine installs and checks.
std::shared_ptr<StudioDenoiseEngine> deepFilterStudioEngine(std::shared_ptr<DeepFilterService> service);

} // namespace korvel
