/*
 * Checks a trim request, picks a free output name beside the source and hands the work to
 * PlayerFfmpegTools. The checks run in order and the first that fails ends the run with a failed
 * step, before ffmpeg is started for the trim.
 */
#include "features/player/data/player_trim_use_case.h"

#include "core/logging/app_logger.h"
#include "core/utils/files/file_utils.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

QCoro::Task<TrimProgress> TrimVideoUseCase::run(DownloadEntity download, qint64 startMs, qint64 endMs, TrimMode mode,
                                                std::function<void(const TrimProgress&)> onProgress)
{
    // Reports the failure and returns the same step, so the callback and the caller learn the same
    // thing.
    const auto fail = [&onProgress](const QString& message) {
        const TrimProgress step = TrimProgress::failed(message);
        if (onProgress)
            onProgress(step);
        return step;
    };
    // The local copy keeps the tools alive across the waits, even when the use case itself goes
    // away.
    const std::shared_ptr<PlayerFfmpegTools> tools = m_tools;
    auto locating = tools->locate();
    if (!co_await std::move(locating))
        co_return fail(QStringLiteral("FFmpeg is not installed. Go to Settings → Binaries to download it."));
    const QString source = QDir(download.savePath).filePath(download.filename);
    // The empty checks matter: without a folder the path would be relative to the working
    // directory.
    if (download.savePath.isEmpty() || download.filename.isEmpty() || !QFileInfo(source).isFile())
        co_return fail(QStringLiteral("Source file not found: ") + download.filename);
    if (startMs < 0)
        co_return fail(QStringLiteral("Start time cannot be negative"));
    if (startMs >= endMs)
        co_return fail(QStringLiteral("End time must be after start time"));
    // Marks of 4000 and 4999 are refused, 4000 and 5000 pass.
    if (endMs - startMs < 1000)
        co_return fail(QStringLiteral("Trim duration must be at least 1 second"));
    auto naming = FileUtils::getUniqueFilename(
        download.savePath, download.filenameWithoutExtension() + QStringLiteral(" (trimmed)") + download.fileExtension());
    const QString name = co_await std::move(naming);
    auto probing = FileUtils::canWriteToDirectory(download.savePath);
    if (!co_await std::move(probing))
        co_return fail(QStringLiteral("Cannot write to directory: ") + download.savePath);
    appLogger().info(QStringLiteral("[Trim] Starting: ") + download.filename + QStringLiteral(" (")
                     + trimTimestamp(startMs) + QStringLiteral(" → ") + trimTimestamp(endMs) + QStringLiteral(") mode=")
                     + (mode == TrimMode::fast ? QStringLiteral("fast") : QStringLiteral("precise"))
                     + QStringLiteral(" → ") + name);
    // The callback is moved away here, and `fail` refers to it, so `fail` must not be used from
    // this point on. trimVideo reports the final step itself.
    auto trimming = tools->trimVideo(source, QDir(download.savePath).filePath(name), startMs, endMs, mode,
                                     std::move(onProgress));
    co_return co_await std::move(trimming);
}

void TrimVideoUseCase::cancel() { m_tools->cancel(); }

} // namespace korvel
