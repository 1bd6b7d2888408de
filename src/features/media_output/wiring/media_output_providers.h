#pragma once

#include "core/providers/provider.h"

namespace korvel {

class DevicePlayback;
class EngineStepStats;
class H264HardwareEncoder;
class MediaOutputProgress;
struct MediaOutputEnvironment;

// The process-wide parts every media output job shares.
extern const Provider<MediaOutputProgress> mediaOutputProgressProvider;
extern const Provider<H264HardwareEncoder> h264HardwareEncoderProvider;
extern const Provider<EngineStepStats> engineStepStatsProvider;
extern const Provider<MediaOutputEnvironment> mediaOutputEnvironmentProvider;
// What the machine decodes, measured with the tools' ffmpeg; its last
// snapshot and its kill switch live in the preference store.
extern const Provider<DevicePlayback> devicePlaybackProvider;

} // namespace korvel
