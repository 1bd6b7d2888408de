/*
 * Formats milliseconds as clock time, dropping fractions of a second.
 */
#include "features/player/domain/video_trimmer.h"

#include <algorithm>

namespace korvel {

QString trimTimestamp(qint64 ms)
{
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    // 3725000 ms is 3725 s: 62 % 60 gives minute 2, hence "1:02:05".
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(total / 60 % 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0'));
    return total >= 3600 ? QString::number(total / 3600) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
}

} // namespace korvel
