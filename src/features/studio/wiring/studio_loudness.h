#pragma once

#include "features/studio/domain/studio_ports.h"

#include <functional>
#include <memory>

namespace korvel {

class BinaryManager;

// Where ffmpeg is; none when it is not installed.
using StudioFfmpegLookup = std::function<QCoro::Task<std::optional<QString>>()>;

// The loudness measurement with ffmpeg run directly, outside the queue.
std::shared_ptr<StudioLoudness> ffmpegStudioLoudness(StudioFfmpegLookup ffmpeg);
// The managed ffmpeg.
StudioFfmpegLookup managedFfmpeg(std::shared_ptr<BinaryManager> binaries);
// A quarter of the machine's memory, at most 4 GiB: what a reversal may fill.
qint64 reverseMemoryBudget();

} // namespace korvel
