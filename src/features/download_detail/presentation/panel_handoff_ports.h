#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/playback_state/domain/playback_surface.h"

#include <functional>
#include <memory>
#include <optional>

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

// The full-window player, for the panel's live player or for a file the
// panel could not play.
class FullPlayerOpener {
public:
    virtual ~FullPlayerOpener() = default;
    // Takes `player` over; `closed` runs once with what the screen gives
    // back (none when it gave nothing).
    virtual void openFullPlayer(DownloadEntity download, std::shared_ptr<PipPlayer> player, qint64 positionMs,
                                bool playing, std::function<void(std::optional<PlayerHandoffResult>)> closed) = 0;
    // Opens the download's file itself.
    virtual void openPlayerFor(const DownloadEntity& download) = 0;
    // The full-window image viewer on the download's image.
    virtual void openImageViewer(const DownloadEntity& download) = 0;
};

// The desktop's own apps, for what the panel does not show itself.
class DesktopFileOpener {
public:
    virtual ~DesktopFileOpener() = default;
    // The file manager on the download's file.
    virtual void revealFile(const DownloadEntity& download) = 0;
};

} // namespace korvel
