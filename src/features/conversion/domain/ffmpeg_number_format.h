#pragma once

#include <QString>

namespace korvel::ffmpeg_format {

// HH:MM:SS.mmm, hours at least two digits.
QString milliseconds(qint64 ms);
// Exactly `decimals` decimals.
QString fixed(double value, int decimals);
// The shortest text that reads back as the value, ".0" on whole values.
QString real(double value);

} // namespace korvel::ffmpeg_format
