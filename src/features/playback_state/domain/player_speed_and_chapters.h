#pragma once

#include "features/download_model/domain/entities/video_info.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// The players' speed steps: quarters between 0.25 and 4.
struct PlayerSpeedService {
    static double clamp(double speed);
    static double increase(double speed);
    static double decrease(double speed);
    // "1x", "1.25x", "0.5x".
    static QString formatLabel(double speed);
};

// Chapter questions of the seek bar and the chapter keys, in seconds.
struct PlayerChapterService {
    // The last chapter starting at or before the position.
    static std::optional<ChapterInfo> getCurrentChapter(const QList<ChapterInfo>& chapters, double position);
    // The first chapter starting more than a second after the position, so
    // that "next chapter" skips one that has only just begun.
    static std::optional<double> getNextChapterStart(const QList<ChapterInfo>& chapters, double position);
};

} // namespace korvel
