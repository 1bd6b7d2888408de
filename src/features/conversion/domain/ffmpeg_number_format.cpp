/*
 * Writes times and numbers as locale-independent text for use in ffmpeg arguments.
 */
#include "features/conversion/domain/ffmpeg_number_format.h"

#include <QLocale>
#include <cmath>

namespace korvel::ffmpeg_format {

// Hours are not wrapped at 24, so 3723045 ms gives 01:02:03.045 and 100 hours gives 100:00:00.000.
QString milliseconds(qint64 ms) {
    const qint64 hours = ms / 3'600'000;
    const qint64 minutes = ms / 60'000 % 60;
    const qint64 seconds = ms / 1000 % 60;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

QString real(double value) {
    // Whole values skip the shortest form, which would turn 1000000 into an exponent; here it
    // becomes 1000000.0.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e21)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace korvel::ffmpeg_format
