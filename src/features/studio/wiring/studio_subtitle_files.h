#pragma once

#include "features/studio/domain/studio_subtitle_files.h"
#include "features/studio/wiring/studio_loudness.h"

#include <memory>

namespace korvel {

class Clock;

// `scratchDir` holds the stream reads' folders, `subsDir` the jobs' SRT files.
std::shared_ptr<StudioSubtitleFiles> ffmpegStudioSubtitleFiles(StudioFfmpegLookup ffmpeg, QString scratchDir,
                                                               QString subsDir, std::shared_ptr<const Clock> clock);

} // namespace korvel
