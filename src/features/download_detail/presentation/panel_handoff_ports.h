#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/playback_state/playback_surface.h"

namespace korvel {

// Where the panel goes once its player reached the end of a queue entry.
class NextDownloadShower {
public:
    virtual ~NextDownloadShower() = default;
    // The panel moves on to `next` and plays it.
    virtual void showNext(const DownloadEntity& next) = 0;
};

// Whether the floating video holds a player, so the panel offers no second one.
class MiniPlayerPresence {
public:
    virtual ~MiniPlayerPresence() = default;
    virtual bool miniPlayerOpen() const = 0;
};

// Opens the floating video on a player the panel hands over.
class MiniPlayerOpener {
public:
    virtual ~MiniPlayerOpener() = default;
    virtual void openMiniPlayer(MiniVideoPlayerState state) = 0;
};

} // namespace korvel
