#pragma once

#include "features/playback_state/domain/desktop_pip_protocol.h"
#include "features/playback_state/domain/playback_surface.h"

#include <QCoroTask>

namespace korvel {

// The picture-in-picture window as a player that hands itself over sees it.
class PipWindowStarter {
public:
    virtual ~PipWindowStarter() = default;
    // The launch request for a player's state, with a new session id.
    virtual DesktopPipLaunchRequest request(const MiniVideoPlayerState& state) = 0;
    // Completes once the window plays; throws when it cannot.
    virtual QCoro::Task<> start(DesktopPipLaunchRequest request) = 0;
};

} // namespace korvel
