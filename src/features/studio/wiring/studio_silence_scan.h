#pragma once

#include "features/studio/wiring/studio_loudness.h"

namespace korvel {

class ProcessWorkAdmissionGate;

// The silence scan with ffmpeg run directly, outside the queue, while it
// holds one of the gate's output permits like every other ffmpeg run.
std::shared_ptr<StudioSilenceScan> ffmpegStudioSilenceScan(StudioFfmpegLookup ffmpeg,
                                                           std::shared_ptr<ProcessWorkAdmissionGate> gate);

} // namespace korvel
