/*
 * Turns raw media figures into the texts a user reads, with a shared dash standing in for input
 * that is absent or out of range. bitsPerSecondToKbps is the exception that yields a number: a
 * bitrate passes through it and then through formatBitrate, staying absent on the way if it was
 * absent. The functions keep nothing between calls and can be used in any order.
 */
#include "features/player/presentation/media_info_helpers.h"

#include <QHash>
#include <cmath>

namespace korvel {

namespace {

const QString missing = QStringLiteral("—");

// Commas go in from the right, so the positions still to come keep their meaning: 1234567 gets one
// at 4, then one at 1, giving 1,234,567. Callers pass values of at least 1; a minus sign would be
// counted as a digit.
QString grouped(qint64 value)
{
    QString digits = QString::number(value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

} // namespace

QString formatFileSize(qint64 bytes)
{
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * 1024;
    constexpr qint64 gb = mb * 1024;
    // The unit is chosen before rounding: 1536 bytes read 1.5 KB, while 1048575 bytes are still
    // below a megabyte and read 1024.0 KB.
    if (bytes < 1)
        return missing;
    if (bytes >= gb)
        return QString::number(double(bytes) / gb, 'f', 1) + QStringLiteral(" GB");
    if (bytes >= mb)
        return QString::number(double(bytes) / mb, 'f', 1) + QStringLiteral(" MB");
    if (bytes < kb)
        return QString::number(bytes) + QStringLiteral(" B");
    return QString::number(double(bytes) / kb, 'f', 1) + QStringLiteral(" KB");
}

QString formatSampleRate(std::optional<qint64> hertz)
{
    return !hertz || *hertz < 1 ? missing : grouped(*hertz) + QStringLiteral(" Hz");
}

QString formatChannels(std::optional<QString> layout, std::optional<qint64> count)
{
    if (!layout && !count)
        return missing;
    if (!layout || layout->isEmpty())
        return count && *count > 0 ? QString::number(*count) + QStringLiteral("ch") : missing;
    // The layout is not empty from here on, so its first character can be read: "stereo" with a
    // count of 2 becomes "Stereo (2ch)".
    QString text = *layout;
    text[0] = text.at(0).toUpper();
    if (count && *count >= 1)
        text += QStringLiteral(" (") + QString::number(*count) + QStringLiteral("ch)");
    return text;
}

std::optional<qint64> bitsPerSecondToKbps(std::optional<qint64> bitsPerSecond)
{
    if (!bitsPerSecond)
        return std::nullopt;
    // Rounds to the nearest thousand, so 127500 gives 128; 400 gives 0, which formatBitrate then
    // shows as the dash.
    return qint64(std::llround(double(*bitsPerSecond) / 1000.0));
}

QString formatBitrate(std::optional<qint64> kbps)
{
    return !kbps || *kbps < 1 ? missing : grouped(*kbps) + QStringLiteral(" kbps");
}

QString formatResolution(std::optional<qint64> width, std::optional<qint64> height)
{
    if (!width || !height || *width < 1 || *height < 1)
        return missing;
    return QString::number(*width) + QStringLiteral("×") + QString::number(*height);
}

QString formatCodecName(std::optional<QString> codec)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("h264"), QStringLiteral("H.264")}, {QStringLiteral("h265"), QStringLiteral("H.265")},
        {QStringLiteral("hevc"), QStringLiteral("H.265")}, {QStringLiteral("vp8"), QStringLiteral("VP8")},
        {QStringLiteral("vp9"), QStringLiteral("VP9")},    {QStringLiteral("av1"), QStringLiteral("AV1")},
        {QStringLiteral("aac"), QStringLiteral("AAC")},    {QStringLiteral("opus"), QStringLiteral("Opus")},
        {QStringLiteral("mp3"), QStringLiteral("MP3")},    {QStringLiteral("flac"), QStringLiteral("FLAC")},
        {QStringLiteral("vorbis"), QStringLiteral("Vorbis")}, {QStringLiteral("ac3"), QStringLiteral("AC3")},
        {QStringLiteral("eac3"), QStringLiteral("EAC3")},  {QStringLiteral("pcm"), QStringLiteral("PCM")},
    };
    if (!codec || codec->isEmpty())
        return missing;
    // The lookup ignores case, and a codec outside the table is shown in capitals: "dts" becomes
    // "DTS".
    return names.value(codec->toLower(), codec->toUpper());
}

} // namespace korvel
