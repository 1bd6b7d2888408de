#pragma once

#include "features/player/presentation/player_host_ports.h"

#include <memory>

namespace korvel {

class ProviderContainer;

// The desktop's players: mpv with the video output of the hardware decode switch.
std::shared_ptr<PlayerFactory> mpvPlayerFactory();

// The container's hardware decode switch and the background audio setting,
// read as they stand at each question. The container outlives the playback.
std::shared_ptr<PlayerSettings> containerPlayerSettings(ProviderContainer& container);

} // namespace korvel
