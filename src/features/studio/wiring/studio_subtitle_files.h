#pragma once

#include "features/studio/domain/studio_subtitle_files.h"
#include "features/studio/wiring/studio_loudness.h"

#include <memory>

namespace korvel {

class Clock;
class ConversionQueueNotifier;
class ProcessWorkAdmissionGate;

// `scratchDir` holds the stream reads' folders, `subsDir` the jobs' SRT
// files; a stream read holds one of the gate's output permits.
std::shared_ptr<StudioSubtitleFiles> ffmpegStudioSubtitleFiles(StudioFfmpegLookup ffmpeg,
                                                               std::shared_ptr<ProcessWorkAdmissionGate> gate,
                                                               QString scratchDir, QString subsDir,
                                                               std::shared_ptr<const Clock> clock);

// Once the queue has read its jobs, the week-old temporary SRT files that
// no unfinished job reads are deleted.
QCoro::Task<> removeStaleSubtitleFiles(std::shared_ptr<ConversionQueueNotifier> queue,
                                       std::shared_ptr<StudioSubtitleFiles> files);

} // namespace korvel
