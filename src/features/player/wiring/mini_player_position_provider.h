#pragma once

#include "core/providers/provider.h"

namespace korvel {

class MiniPlayerPositionService;

// The floating players' places as the preferences keep them.
extern const Provider<MiniPlayerPositionService> miniPlayerPositionServiceProvider;

} // namespace korvel
