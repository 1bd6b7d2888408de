#include "features/player/data/player_screenshot_tool.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/process/process_helper.h"

#include <QFileInfo>

namespace korvel {

QString ffmpegTimestamp(qint64 positionMs)
{
    const qint64 ms = std::max<qint64>(0, positionMs);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3'600'000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QCoro::Task<std::optional<QString>> PlayerScreenshotTool::captureScreenshot(QString inputPath, qint64 positionMs,
                                                                            QString outputPath)
{
    std::exception_ptr failure;
    try {
        auto locating = m_ffmpeg();
        const std::optional<QString> ffmpeg = co_await std::move(locating);
        if (!ffmpeg)
            co_return std::nullopt;
        const QStringList arguments{QStringLiteral("-ss"), ffmpegTimestamp(positionMs), QStringLiteral("-i"),
                                    inputPath, QStringLiteral("-vframes"), QStringLiteral("1"),
                                    QStringLiteral("-q:v"), QStringLiteral("2"), QStringLiteral("-y"), outputPath};
        auto running = ProcessHelper::runDirectWithTimeout(*ffmpeg, arguments, std::chrono::seconds(10));
        const ProcessResult result = co_await std::move(running);
        if (result.exitCode != 0) {
            appLogger().debug(QStringLiteral("[FFmpeg] captureScreenshot exitCode=") + QString::number(result.exitCode));
            co_return std::nullopt;
        }
        const QFileInfo written(outputPath);
        if (written.exists() && written.size() > 0)
            co_return outputPath;
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().debug(QStringLiteral("[FFmpeg] captureScreenshot error: ") + errorText(failure));
    co_return std::nullopt;
}

} // namespace korvel
