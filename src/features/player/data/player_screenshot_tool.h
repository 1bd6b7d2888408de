#pragma once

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

// Writes the frame of a video at a position as a JPEG with ffmpeg.
class PlayerScreenshotTool final {
public:
    using ToolPath = FfmpegToolPath;

    explicit PlayerScreenshotTool(ToolPath ffmpeg) : m_ffmpeg(std::move(ffmpeg)) {}

    // The output path once a non-empty picture is there; none when ffmpeg is
    // missing, fails or takes more than 10 s.
    QCoro::Task<std::optional<QString>> captureScreenshot(QString inputPath, qint64 positionMs, QString outputPath);

private:
    ToolPath m_ffmpeg;
};

} // namespace korvel
