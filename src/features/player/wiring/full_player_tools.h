#pragma once

#include "features/player/presentation/desktop_playback.h"

namespace korvel {

class ProviderContainer;

// The full-window video player's production tools: screenshots through the
// managed ffmpeg, and the container's full-screen state.
void bindFullPlayerTools(DesktopPlayback::Options& options, ProviderContainer& container);

} // namespace korvel
