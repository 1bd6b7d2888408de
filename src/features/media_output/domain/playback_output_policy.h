#pragma once

#include "features/media_output/domain/media_output_plan.h"

namespace korvel {

// Plans an output that matches one device playback tuple, changing as little as possible.
namespace PlaybackOutputPolicy {
MediaOutputPlan build(const QList<MediaOutputSource>& sources, const std::optional<QString>& requestedAudioCodec,
                      const std::optional<QString>& requestedVideoCodec, bool expectAudio,
                      PlaybackPlatformTarget target, const MediaPlanSwitches& switches = {});
bool needsProbe(const MediaOutputSource& source, PlaybackPlatformTarget target);
QStringList manualAudioCodecs(const std::optional<QString>& videoCodec, PlaybackPlatformTarget target);
QStringList manualVideoCodecs(const std::optional<QString>& audioCodec, PlaybackPlatformTarget target);
} // namespace PlaybackOutputPolicy

} // namespace korvel
