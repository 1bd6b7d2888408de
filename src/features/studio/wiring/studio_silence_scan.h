#pragma once

#include "features/studio/wiring/studio_loudness.h"

namespace korvel {

// The silence scan with ffmpeg run directly, outside the queue.
std::shared_ptr<StudioSilenceScan> ffmpegStudioSilenceScan(StudioFfmpegLookup ffmpeg);

} // namespace korvel
