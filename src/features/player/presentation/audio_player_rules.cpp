/*
 * Works out plain values for the audio player: layout sizes, the next speed and its badge, seek
 * targets and the track's two text lines. The functions depend on their arguments alone and keep
 * no state. Nothing here moves the player; AudioPlayerScreenState passes in its position,
 * duration, speed and download and acts on what comes back.
 */
#include "features/player/presentation/audio_player_rules.h"

#include "core/utils/files/file_utils.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

namespace korvel {

AudioPlayerViewportMetrics AudioPlayerViewportMetrics::resolve(double availableHeight, double availableWidth)
{
    const bool tall = std::isnan(availableHeight) || availableHeight >= 720;
    const double reserved = tall ? 420 : 360;
    AudioPlayerViewportMetrics metrics;
    // With a NaN height std::min keeps its first argument, so the width alone decides. At 1000
    // wide, a height of 719 gives 359 and 720 gives 300, because the tall layout reserves more.
    metrics.artworkSize = std::clamp(std::min(availableWidth - 64, availableHeight - reserved), 160.0, 360.0);
    metrics.verticalPadding = tall ? 16 : 8;
    metrics.sectionGap = tall ? 32 : 16;
    metrics.controlGap = tall ? 20 : 12;
    return metrics;
}

double nextCycledSpeed(double current)
{
    static constexpr std::array<double, 6> speeds{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
    for (size_t i = 0; i < speeds.size(); ++i) {
        if (std::abs(speeds[i] - current) <= 0.01)
            return i + 1 < speeds.size() ? speeds[i + 1] : speeds.front();
    }
    return speeds.front();
}

QString speedBadgeText(double speed)
{
    QString text = QString::number(speed, 'g', 6);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('x');
}

qint64 audioSeekForwardTarget(qint64 positionMs, qint64 durationMs)
{
    const qint64 target = positionMs + 10000;
    // A duration of 0 or less counts as unknown and sets no limit; from 55000 in 60000 the target
    // is 60000.
    return durationMs > 0 && durationMs < target ? durationMs : target;
}

qint64 audioSeekBackwardTarget(qint64 positionMs) { return std::max<qint64>(0, positionMs - 10000); }

qint64 audioDigitSeekTarget(int digit, qint64 durationMs) { return std::llround(digit * double(durationMs) / 10.0); }

double previousChapterTarget(const QList<ChapterInfo>& chapters, double positionSeconds)
{
    // Walking from the back relies on chapters sorted by start. With starts 0 and 60, position 62
    // goes to 0 and 64 to 60.
    for (auto it = chapters.crbegin(); it != chapters.crend(); ++it) {
        if (it->startTime < positionSeconds - 3.0)
            return it->startTime;
    }
    return 0;
}

QString audioTrackTitle(const DownloadEntity& download)
{
    const QString title = download.title.value_or(QString()).trimmed();
    return title.isEmpty() ? download.filenameWithoutExtension().trimmed() : title;
}

QString audioTrackMetaLine(const DownloadEntity& download)
{
    QStringList parts;
    const QString uploader = download.uploader.value_or(QString()).trimmed();
    if (!uploader.isEmpty())
        parts.append(uploader);
    const qsizetype dot = download.filename.lastIndexOf(QLatin1Char('.'));
    // "song.mp3" shows MP3; a name without a dot is shown whole.
    parts.append(dot < 0 ? download.filename : download.filename.mid(dot + 1).toUpper());
    parts.append(FileUtils::formatBytes(download.totalBytes));
    return parts.join(QStringLiteral("  \u2022  "));
}

} // namespace korvel
