/*
 * Works out a video player's screenshot names, frame steps, subtitle delay and A-B loop points
 * from the arguments alone, keeping nothing between calls.
 */
#include "features/player/presentation/video_player_rules.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace korvel {

QString screenshotTimeLabel(qint64 positionMs)
{
    // Negative positions count as 0 and part seconds are cut off: 3725900 ms is 3725 s, which
    // reads "1h 2m 5s".
    const qint64 total = std::max<qint64>(0, positionMs) / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = total % 3600 / 60;
    const qint64 seconds = total % 60;
    if (hours > 0)
        return QStringLiteral("%1h %2m %3s").arg(hours).arg(minutes).arg(seconds);
    if (minutes > 0)
        return QStringLiteral("%1m %2s").arg(minutes).arg(seconds);
    return QStringLiteral("%1s").arg(seconds);
}

QString screenshotFolder(const QString& saveFolder, const QString& brandName)
{
    return QDir(saveFolder).filePath(brandName + QStringLiteral(" Screenshots"));
}

QString screenshotPath(const QString& folder, const QString& fileName, qint64 positionMs)
{
    // "Clip.mp4" at 65000 ms becomes "Clip_1m 5s.jpg" in the folder.
    return QDir(folder).filePath(QFileInfo(fileName).completeBaseName() + QLatin1Char('_')
                                 + screenshotTimeLabel(positionMs) + QStringLiteral(".jpg"));
}

qint64 frameStepTarget(qint64 positionMs, bool forward)
{
    constexpr qint64 step = 33;
    // A step back from 20 ms stops at 0; the upper end is not limited here.
    return std::max<qint64>(0, positionMs + (forward ? step : -step));
}

qint64 steppedSubtitleDelay(qint64 delayMs, qint64 stepMs) { return std::clamp<qint64>(delayMs + stepMs, -5000, 5000); }

AbRepeatPoints toggledAbRepeatPoint(std::optional<qint64> a, std::optional<qint64> b, qint64 positionMs)
{
    // Repeated calls set A, then B, then clear both.
    if (!a)
        return {positionMs, std::nullopt, std::nullopt};
    if (b)
        return {};
    // B must lie after A: with A at 5000, a call at 4000 keeps A and leaves B unset.
    if (positionMs > *a)
        return {a, positionMs, a};
    return {a, std::nullopt, std::nullopt};
}

} // namespace korvel
