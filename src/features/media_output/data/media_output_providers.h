#pragma once

#include "core/providers/provider.h"

namespace korvel {

class EngineStepStats;
class H264HardwareEncoder;
class MediaOutputProgress;
struct MediaOutputEnvironment;

// The process-wide parts every media output job shares.
extern const Provider<MediaOutputProgress> mediaOutputProgressProvider;
extern const Provider<H264HardwareEncoder> h264HardwareEncoderProvider;
extern const Provider<EngineStepStats> engineStepStatsProvider;
extern const Provider<MediaOutputEnvironment> mediaOutputEnvironmentProvider;

} // namespace korvel
