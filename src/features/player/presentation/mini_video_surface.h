#pragma once

#include "features/playback_state/domain/playback_surface.h"

#include <optional>

namespace korvel {

// The floating video as a player that hands itself over sees it.
class MiniVideoSurface {
public:
    virtual ~MiniVideoSurface() = default;
    // Shows this player, which plays on; none hides the floating video.
    virtual void show(std::optional<MiniVideoPlayerState> state) = 0;
    // What the floating video holds now.
    virtual std::optional<MiniVideoPlayerState> current() const = 0;
};

// The audio mini player as the full-window audio player sees it.
class MiniAudioSurface {
public:
    virtual ~MiniAudioSurface() = default;
    // Shows this player, which plays on.
    virtual void show(MiniPlayerState state) = 0;
};

} // namespace korvel
