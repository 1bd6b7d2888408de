/*
 * Computes speed steps, speed labels and chapter lookups from the arguments alone, keeping no
 * state.
 */
#include "features/playback_state/domain/player_speed_and_chapters.h"

#include <QLocale>
#include <algorithm>

namespace korvel {

double PlayerSpeedService::clamp(double speed) { return std::clamp(speed, 0.25, 4.0); }

// Clamps after the step, so 3.9 gives 4.0 rather than 4.15.
double PlayerSpeedService::increase(double speed) { return clamp(speed + 0.25); }

double PlayerSpeedService::decrease(double speed) { return clamp(speed - 0.25); }

QString PlayerSpeedService::formatLabel(double speed)
{
    // Rounding comes before the whole-number test, so 0.999 reads "1x" while 1.25 keeps its
    // decimals.
    const double rounded = QString::number(speed, 'f', 2).toDouble();
    if (rounded == double(qint64(rounded)))
        return QString::number(qint64(rounded)) + QLatin1Char('x');
    return QString::number(rounded, 'g', QLocale::FloatingPointShortest) + QLatin1Char('x');
}

std::optional<ChapterInfo> PlayerChapterService::getCurrentChapter(const QList<ChapterInfo>& chapters, double position)
{
    // Walking backwards makes the first hit the latest start, which relies on chapters sorted by
    // start time. A position before the first chapter gives none.
    for (auto it = chapters.crbegin(); it != chapters.crend(); ++it) {
        if (it->startTime <= position)
            return *it;
    }
    return std::nullopt;
}

std::optional<double> PlayerChapterService::getNextChapterStart(const QList<ChapterInfo>& chapters, double position)
{
    for (const ChapterInfo& chapter : chapters) {
        if (chapter.startTime > position + 1.0)
            return chapter.startTime;
    }
    return std::nullopt;
}

} // namespace korvel
