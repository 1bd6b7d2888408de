#pragma once

#include "features/download_model/domain/entities/download_entity.h"

namespace korvel {

// The full-window player: a played video or song goes to the overlay player
// that owns playback, else the video or audio screen opens on it.
class PlayerScreens {
public:
    virtual ~PlayerScreens() = default;
    virtual void openPlayerScreen(const DownloadEntity& download) = 0;
};

} // namespace korvel
