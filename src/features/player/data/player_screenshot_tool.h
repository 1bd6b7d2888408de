#pragma once

#include "features/player/domain/video_screenshotter.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// "HH:MM:SS.mmm", as the player's ffmpeg command lines write time.
QString ffmpegTimestamp(qint64 positionMs);

// Where the managed ffmpeg is; none when it is not installed.
using FfmpegToolPath = std::function<QCoro::Task<std::optional<QString>>()>;

// A quiet ffmpeg job: `job` runs with the ffmpeg path; the answer is none
// when ffmpeg is missing, or with a debug line "[FFmpeg] <what> error: ..."
// when anything fails.
QCoro::Task<std::optional<QString>> runQuietFfmpegJob(FfmpegToolPath ffmpeg, QString what,
                                                      std::function<QCoro::Task<std::optional<QString>>(QString)> job);

// The screenshot with ffmpeg, as a JPEG.
class PlayerScreenshotTool final : public VideoScreenshotter {
public:
    using ToolPath = FfmpegToolPath;

    explicit PlayerScreenshotTool(ToolPath ffmpeg) : m_ffmpeg(std::move(ffmpeg)) {}

    // None also when ffmpeg is missing, fails or takes more than 10 s.
    QCoro::Task<std::optional<QString>> captureScreenshot(QString inputPath, qint64 positionMs,
                                                          QString outputPath) override;

private:
    ToolPath m_ffmpeg;
};

} // namespace korvel
