/*
 * Formats byte counts and durations as short display text, without translation.
 */
#include "features/studio/domain/studio_text.h"

namespace korvel {

QString StudioText::fmtBytes(qint64 bytes) {
    if (bytes < 1)
        return QStringLiteral("—");
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // Each unit is picked before rounding, so 1048575 bytes still read "1024 KB".
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 0) + QStringLiteral(" KB");
    if (bytes < 1073741824)
        return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1073741824.0, 'f', 2) + QStringLiteral(" GB");
}

QString StudioText::msToClock(qint64 ms) {
    // Negative times show as 0:00. 3725999 ms drops to 3725 seconds, which gives 1:02:05.
    const qint64 total = ms < 0 ? 0 : ms / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const QString seconds = QStringLiteral("%1").arg(total % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QString::number(minutes) + u':' + seconds;
    return QStringLiteral("%1:%2:").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')) + seconds;
}

} // namespace korvel
