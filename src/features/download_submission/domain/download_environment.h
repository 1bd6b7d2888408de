#pragma once

#include <QCoroTask>
#include <optional>

namespace korvel {

class PathService;

// The machine a start runs on: its network, its tools and its folders.
class DownloadEnvironment {
public:
    virtual ~DownloadEnvironment() = default;

    virtual QCoro::Task<bool> isWifi() = 0;
    // Whether the managed ffmpeg is usable; none when unknown.
    virtual std::optional<bool> ffmpegAvailable() const = 0;
    // The system's Downloads and Documents folders, the last resorts of a
    // save folder when the download folder setting is empty.
    virtual const PathService& paths() const = 0;
};

} // namespace korvel
