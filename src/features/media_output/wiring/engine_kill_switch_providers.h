#pragma once

#include "core/providers/provider.h"
#include "core/services/remote_config/engine_kill_switch_values.h"

namespace korvel {

// Who is told of the engine kill switches when the flags arrive: the core's
// holders and the hardware H.264 encoder's switch.
extern const Provider<EngineKillSwitches::Holders> engineKillSwitchHoldersProvider;

} // namespace korvel
