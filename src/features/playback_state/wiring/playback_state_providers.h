#pragma once

#include "core/providers/provider.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/playback_state/domain/player_manager.h"
#include "features/playback_state/domain/player_prefs_service.h"

namespace korvel {

// The one player registry of the process, on the app's timers.
extern const Provider<PlayerManager> playerManagerProvider;
// The per-media player preferences, over the shared preference store.
extern const Provider<PlayerPrefsService> playerPrefsServiceProvider;
// The hardware decoding switch, over the shared preference store.
extern const Provider<HardwareDecodeNotifier> hardwareDecodeEnabledProvider;

} // namespace korvel
