/*
 * Writes a millisecond count as clock text, cutting off part seconds and counting negative input
 * as zero.
 */
#include "features/download_detail/domain/panel_time.h"

#include <algorithm>

namespace korvel {

QString formatPanelDuration(qint64 milliseconds)
{
    const qint64 total = std::max<qint64>(0, milliseconds) / 1000;
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60;
    const qint64 seconds = total % 60;
    if (hours == 0)
        return two(minutes) + QLatin1Char(':') + two(seconds);
    // minutes still includes the hours: 3725000 ms is 62 minutes, so the remainder 2 is written
    // after "01:".
    return two(hours) + QLatin1Char(':') + two(minutes % 60) + QLatin1Char(':') + two(seconds);
}

} // namespace korvel
