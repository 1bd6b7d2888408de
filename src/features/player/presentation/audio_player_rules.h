#pragma once

#include "features/download_model/domain/entities/video_info.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace korvel {

struct DownloadEntity;

// The sizes of the full-window audio player for the room its body is given.
struct AudioPlayerViewportMetrics {
    Q_GADGET
    QML_VALUE_TYPE(audioPlayerViewportMetrics)
    QML_UNCREATABLE("Resolved by the audio player")
    Q_PROPERTY(double artworkSize MEMBER artworkSize)
    Q_PROPERTY(double verticalPadding MEMBER verticalPadding)
    Q_PROPERTY(double sectionGap MEMBER sectionGap)
    Q_PROPERTY(double controlGap MEMBER controlGap)
public:
    double artworkSize = 160;
    double verticalPadding = 8;
    double sectionGap = 16;
    double controlGap = 12;

    // A height that is not a number counts as tall.
    static AudioPlayerViewportMetrics resolve(double availableHeight, double availableWidth);
    bool operator==(const AudioPlayerViewportMetrics&) const = default;
};

// The speed after `current` in 0.5, 0.75, 1, 1.25, 1.5, 2; an unknown speed
// and the last one go back to 0.5.
double nextCycledSpeed(double current);
// "0.5x", "1.25x", "2.0x": the shortest decimal form with at least one decimal.
QString speedBadgeText(double speed);

// The 10-second skips: never before 0, never past a known duration.
qint64 audioSeekForwardTarget(qint64 positionMs, qint64 durationMs);
qint64 audioSeekBackwardTarget(qint64 positionMs);
// A digit key's place in the file: digit tenths of the duration.
qint64 audioDigitSeekTarget(int digit, qint64 durationMs);

// Where "previous chapter" goes: the last chapter starting more than 3 s
// before the position, else the start of the file.
double previousChapterTarget(const QList<ChapterInfo>& chapters, double positionSeconds);

// The title shown: the download's title, else its file name without the
// extension, trimmed.
QString audioTrackTitle(const DownloadEntity& download);
// Uploader, extension and size joined by "  •  ".
QString audioTrackMetaLine(const DownloadEntity& download);

} // namespace korvel
