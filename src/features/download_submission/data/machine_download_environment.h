#pragma once

#include "core/providers/async_value.h"
#include "core/providers/current_value.h"
#include "features/download_submission/domain/download_environment.h"

#include <memory>

namespace korvel {

class PlatformNetworkMonitor;

// The network, the managed ffmpeg and the system folders of this machine.
// The ffmpeg probe is asked anew on every use, never watched: the home
// screen keeps its controller for its whole life, and a tool refresh (the
// first start's setup installs the tools after the screen took it) must not
// dispose it.
class MachineDownloadEnvironment final : public DownloadEnvironment {
public:
    MachineDownloadEnvironment(CurrentValue<AsyncValue<bool>> ffmpeg,
                               std::shared_ptr<const PathService> paths,
                               std::shared_ptr<PlatformNetworkMonitor> network);

    QCoro::Task<bool> isWifi() override;
    // A failed probe counts as no ffmpeg, after a log line.
    std::optional<bool> ffmpegAvailable() const override;
    const PathService& paths() const override { return *m_paths; }

private:
    CurrentValue<AsyncValue<bool>> m_ffmpeg;
    std::shared_ptr<const PathService> m_paths;
    std::shared_ptr<PlatformNetworkMonitor> m_network;
};

} // namespace korvel
