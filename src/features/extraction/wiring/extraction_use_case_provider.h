#pragma once

#include "core/providers/provider.h"

namespace korvel {

class ExtractVideoInfoUseCase;

// The one entry from a URL to its media information.
extern const Provider<ExtractVideoInfoUseCase> extractVideoInfoUseCaseProvider;

} // namespace korvel
