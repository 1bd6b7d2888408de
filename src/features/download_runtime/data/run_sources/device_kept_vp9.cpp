/*
 * Decides whether VP9 is kept by refreshing the device's playback support under a time limit and
 * judging the result. When no new measurement arrives, the device's current snapshot is judged by
 * the same rule.
 */
#include "features/download_runtime/data/run_sources/device_kept_vp9.h"

#include "core/media/device_playback.h"
#include "core/utils/async/await_within.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/domain/runtime/ffmpeg_location.h"

#include <chrono>

namespace korvel {

namespace {
constexpr auto kMeasureLimit = std::chrono::seconds(30);

// Both are needed: a player without UHD decoding on the graphics card gives false.
bool vp9Kept(const DevicePlaybackSupport& support) {
    return support.vp9Player && support.vp9GpuUhd;
}
} // namespace

DeviceKeptVp9::DeviceKeptVp9(std::shared_ptr<DevicePlayback> device,
                             std::shared_ptr<const FfmpegLocation> ffmpeg,
                             std::shared_ptr<TimerSource> timers)
    : m_device(requiredPort(std::move(device), "DeviceKeptVp9", "device playback"))
    , m_ffmpeg(requiredPort(std::move(ffmpeg), "DeviceKeptVp9", "ffmpeg location"))
    , m_timers(requiredPort(std::move(timers), "DeviceKeptVp9", "timer source")) {}

QCoro::Task<bool> DeviceKeptVp9::keepsVp9() {
    // The device and the timers are held by the task, whatever becomes of this object.
    const std::shared_ptr<DevicePlayback> device = m_device;
    const std::shared_ptr<TimerSource> timers = m_timers;
    // The ffmpeg path is read before the wait, so this object is not used once the task has
    // suspended.
    auto measuring = awaitWithin(*timers, kMeasureLimit, device->refresh(m_ffmpeg->ffmpegPath()));
    const Caught<std::optional<DevicePlaybackSupport>> measured = co_await caught(std::move(measuring));
    // A measurement can succeed and still hold no value; that case also falls through to the
    // current snapshot.
    if (measured.isSuccess() && measured.dataOrThrow()) {
        co_return vp9Kept(*measured.dataOrThrow());
    }
    co_return vp9Kept(device->current());
}

} // namespace korvel
