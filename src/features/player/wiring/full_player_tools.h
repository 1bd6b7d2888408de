#pragma once

#include "features/player/presentation/desktop_playback.h"

namespace korvel {

class ProviderContainer;

// The full-window video player's production tools: screenshots and seek
// bar previews through the managed ffmpeg, the container's full-screen state, the remembered
// per-media preferences and subtitle look, the subtitle file picker and the online subtitle search.
void bindFullPlayerTools(DesktopPlayback::Options& options, ProviderContainer& container);

} // namespace korvel
