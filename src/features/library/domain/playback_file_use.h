#pragma once

#include <QString>
#include <optional>

namespace korvel {

// What the player holds at this moment: the media key (a download id as
// text) of the playback session and the file it plays.
struct PlaybackFileUseNow {
    std::optional<QString> mediaKey;
    std::optional<QString> filePath;
};

// Asked on the UI thread before a library move.
class PlaybackFileUse {
public:
    virtual ~PlaybackFileUse() = default;
    virtual PlaybackFileUseNow now() const = 0;
};

// For work that runs before any player exists (start-up recovery).
class NoPlaybackFileUse final : public PlaybackFileUse {
public:
    PlaybackFileUseNow now() const override { return {}; }
};

} // namespace korvel
