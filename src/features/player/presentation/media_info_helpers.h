#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The display texts of the media information dialog; "—" for a value that
// is missing or unusable.
QString formatFileSize(qint64 bytes);
QString formatSampleRate(std::optional<qint64> hertz);
QString formatChannels(std::optional<QString> layout, std::optional<qint64> count);
std::optional<qint64> bitsPerSecondToKbps(std::optional<qint64> bitsPerSecond);
QString formatBitrate(std::optional<qint64> kbps);
QString formatResolution(std::optional<qint64> width, std::optional<qint64> height);
QString formatCodecName(std::optional<QString> codec);

} // namespace korvel
