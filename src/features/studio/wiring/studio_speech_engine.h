#pragma once

#include "features/studio/domain/studio_transcription.h"
#include "features/studio/wiring/studio_loudness.h"

#include <memory>

namespace korvel {

class WhisperService;

// The speech engine the conversion engine installs and runs, with the
// managed ffmpeg that extracts the audio.
std::shared_ptr<StudioSpeech> whisperStudioSpeech(std::shared_ptr<WhisperService> service, StudioFfmpegLookup ffmpeg);

} // namespace korvel
