/*
 * Formats times for ffmpeg, and runs small ffmpeg jobs whose failures end in a debug line and an
 * empty answer. captureScreenshot wraps its command in a job, runQuietFfmpegJob catches what goes
 * wrong, and locateAndRun finds ffmpeg and hands its path to the job.
 */
#include "features/player/data/player_screenshot_tool.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/process/process_helper.h"

#include <QFileInfo>

namespace korvel {

// 3723045 gives "01:02:03.045", and a negative position gives "00:00:00.000". Two digits are the
// least width of the hours, so 100 hours take three.
QString ffmpegTimestamp(qint64 positionMs)
{
    const qint64 ms = std::max<qint64>(0, positionMs);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3'600'000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

namespace {

// Both functions are kept in this coroutine's frame, so the closure of a job that is itself a
// coroutine lives until the job has ended.
QCoro::Task<std::optional<QString>> locateAndRun(FfmpegToolPath ffmpeg,
                                                 std::function<QCoro::Task<std::optional<QString>>(QString)> job)
{
    auto locating = ffmpeg();
    const std::optional<QString> executable = co_await std::move(locating);
    if (!executable)
        co_return std::nullopt;
    auto running = job(*executable);
    co_return co_await std::move(running);
}

} // namespace

QCoro::Task<std::optional<QString>> runQuietFfmpegJob(FfmpegToolPath ffmpeg, QString what,
                                                      std::function<QCoro::Task<std::optional<QString>>(QString)> job)
{
    auto running = locateAndRun(std::move(ffmpeg), std::move(job));
    // An exception from the locator or from the job arrives here as a value. A missing ffmpeg is a
    // success with an empty answer, so it leaves no debug line.
    const Caught<std::optional<QString>> ran = co_await caught(std::move(running));
    if (ran.isSuccess())
        co_return ran.dataOrThrow();
    appLogger().debug(QStringLiteral("[FFmpeg] ") + what + QStringLiteral(" error: ") + errorText(ran.exceptionOrNull()));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> PlayerScreenshotTool::captureScreenshot(QString inputPath, qint64 positionMs,
                                                                            QString outputPath)
{
    auto job = [inputPath, positionMs, outputPath](QString ffmpeg) -> QCoro::Task<std::optional<QString>> {
        // The seek stands before the input, so ffmpeg jumps close to the position instead of
        // decoding everything up to it. "-y" overwrites an existing file without asking.
        const QStringList arguments{QStringLiteral("-ss"), ffmpegTimestamp(positionMs), QStringLiteral("-i"),
                                    inputPath, QStringLiteral("-vframes"), QStringLiteral("1"),
                                    QStringLiteral("-q:v"), QStringLiteral("2"), QStringLiteral("-y"), outputPath};
        // A timeout is thrown out of the job and becomes the debug line of runQuietFfmpegJob.
        auto running = ProcessHelper::runDirectWithTimeout(ffmpeg, arguments, std::chrono::seconds(10));
        const ProcessResult result = co_await std::move(running);
        if (result.exitCode != 0) {
            appLogger().debug(QStringLiteral("[FFmpeg] captureScreenshot exitCode=") + QString::number(result.exitCode));
            co_return std::nullopt;
        }
        // An exit code of 0 does not prove that a frame was written, for example for a position
        // past the end, so the file itself is checked.
        const QFileInfo written(outputPath);
        if (written.exists() && written.size() > 0)
            co_return outputPath;
        co_return std::nullopt;
    };
    auto running = runQuietFfmpegJob(m_ffmpeg, QStringLiteral("captureScreenshot"), std::move(job));
    co_return co_await std::move(running);
}

} // namespace korvel
