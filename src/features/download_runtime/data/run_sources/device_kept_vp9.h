#pragma once

#include "features/download_runtime/domain/orchestration/kept_vp9_probe.h"

#include <memory>

namespace korvel {

class DevicePlayback;
class FfmpegLocation;
class TimerSource;

// Asks the device playback probe again, with the yt-dlp engine's ffmpeg, and
// keeps VP9 when the device has a VP9 player that decodes UHD on the graphics
// card. A measurement that fails or outlasts its limit leaves the last known
// snapshot to answer.
class DeviceKeptVp9 final : public KeptVp9Probe {
public:
    DeviceKeptVp9(std::shared_ptr<DevicePlayback> device, std::shared_ptr<const FfmpegLocation> ffmpeg,
                  std::shared_ptr<TimerSource> timers);

    QCoro::Task<bool> keepsVp9() override;

private:
    std::shared_ptr<DevicePlayback> m_device;
    std::shared_ptr<const FfmpegLocation> m_ffmpeg;
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace korvel
