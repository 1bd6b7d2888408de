/*
 * Answers what a download start asks about this machine by reading the network monitor and the
 * current ffmpeg probe at each call, with nothing cached here.
 */
#include "features/download_submission/data/machine_download_environment.h"

#include "core/network/platform_network_monitor.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"

namespace korvel {

MachineDownloadEnvironment::MachineDownloadEnvironment(CurrentValue<AsyncValue<bool>> ffmpeg,
                                                       std::shared_ptr<const PathService> paths,
                                                       std::shared_ptr<PlatformNetworkMonitor> network)
    : m_ffmpeg(std::move(ffmpeg))
    , m_paths(std::move(paths))
    , m_network(std::move(network)) {}

QCoro::Task<bool> MachineDownloadEnvironment::isWifi() {
    return m_network->isWifi();
}

std::optional<bool> MachineDownloadEnvironment::ffmpegAvailable() const {
    const AsyncValue<bool>& ffmpeg = *m_ffmpeg();
    // Tested before the value so that a failure becomes a definite false rather than an empty
    // answer. The log line repeats on each call while the probe stays failed.
    if (ffmpeg.error()) {
        logDownloads(LogLevel::error, QStringLiteral("Home FFmpeg availability probe failed"));
        return false;
    }
    return ffmpeg.value();
}

} // namespace korvel
