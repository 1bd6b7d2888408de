#pragma once

#include <QString>

#include <optional>

namespace korvel {

// Where the installed ffmpeg is, asked at each use; none while it is not
// known or not installed.
class FfmpegLocation {
public:
    virtual ~FfmpegLocation() = default;
    virtual std::optional<QString> ffmpegPath() const = 0;
};

} // namespace korvel
