/*
 * Turns qualities, chapters, subtitle tracks and whole videos into text, and answers which site a
 * video belongs to and which address to download. The address and platform getters prefer a value
 * stored on the VideoInfo and fall back to its url. They work from the fields alone on each call
 * and keep no result.
 */
#include "features/download_model/domain/entities/video_info.h"

#include "core/utils/enum_names.h"
#include "core/utils/hash_combine.h"
#include "core/utils/url/platform_detector.h"

#include <QUrl>
#include <cmath>

namespace korvel {
namespace {
// Both directions read this table, so a changed name alters what toString writes and what
// urlTypeFromString still recognises.
constexpr EnumNameTable<UrlType, 7> kUrlTypes{"video", "playlist", "channel", "live", "search", "notUrl", "unknown"};

template <class T>
QString videoInfoOptionalText(const std::optional<T>& value)
{
    // In this text an absent value and a string that says "null" look the same, so it serves for
    // reading, not for parsing back.
    if (!value)
        return QStringLiteral("null");
    if constexpr (std::is_same_v<T, QString>)
        return *value;
    else if constexpr (std::is_same_v<T, bool>)
        return *value ? QStringLiteral("true") : QStringLiteral("false");
    else
        return QString::number(*value);
}

QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
} // namespace

QString toString(UrlType value) { return enumName(kUrlTypes, value); }
UrlType urlTypeFromString(const QString& name) { return enumFromName(kUrlTypes, name).value_or(UrlType::unknown); }

QString Quality::toString() const
{
    // The thirteen places are filled in two steps: the first call takes %1 to %9, the second %10
    // to %13. A new field has to keep that order.
    return QStringLiteral("Quality(qualityText: %1, size: %2, encryptedUrl: %3, mediaType: MediaType.%4, "
                          "conversionKey: %5, isYouTube: %6, vcodec: %7, acodec: %8, fps: %9, isVideoOnly: %10, "
                          "isAudioOnly: %11, tbr: %12, filesizeBytes: %13)")
        .arg(qualityText, size, encryptedUrl, korvel::toString(mediaType), videoInfoOptionalText(conversionKey),
             videoInfoOptionalText(isYouTube), videoInfoOptionalText(vcodec), videoInfoOptionalText(acodec), videoInfoOptionalText(fps))
        .arg(isVideoOnly ? QStringLiteral("true") : QStringLiteral("false"),
             isAudioOnly ? QStringLiteral("true") : QStringLiteral("false"), videoInfoOptionalText(tbr),
             videoInfoOptionalText(filesizeBytes));
}

// Folds in the same thirteen fields that toString prints. Equal keys must hash alike in a QHash,
// so a field that equality ignores must not be added here.
size_t qHash(const Quality& q, size_t seed)
{
    hashCombine(seed, q.qualityText);
    hashCombine(seed, q.size);
    hashCombine(seed, q.encryptedUrl);
    hashCombine(seed, static_cast<int>(q.mediaType));
    hashCombine(seed, q.conversionKey);
    hashCombine(seed, q.isYouTube);
    hashCombine(seed, q.vcodec);
    hashCombine(seed, q.acodec);
    hashCombine(seed, q.fps);
    hashCombine(seed, q.isVideoOnly);
    hashCombine(seed, q.isAudioOnly);
    hashCombine(seed, q.tbr);
    hashCombine(seed, q.filesizeBytes);
    return seed;
}

QString ChapterInfo::toString() const
{
    return QStringLiteral("ChapterInfo(title: %1, startTime: %2, endTime: %3)")
        .arg(title)
        .arg(startTime)
        .arg(endTime);
}

QString ChapterInfo::formattedStartTime() const
{
    // Rounding comes before the split so that a carry reaches the minutes: 59.5 becomes 60 and
    // reads "01:00". NaN and infinity count as 0.
    const double rounded = std::isfinite(startTime) ? std::round(startTime) : 0.0;
    // Converting a double beyond the range of qint64 is undefined, so the value is bounded first.
    const auto total = static_cast<qint64>(std::clamp(rounded, -9.0e15, 9.0e15));
    const qint64 h = total / 3600;
    const qint64 m = (total % 3600) / 60;
    const qint64 s = total % 60;
    // The hours appear only when needed: 76 seconds read "01:16", 3725 read "01:02:05".
    if (h == 0)
        return twoDigits(m) + QLatin1Char(':') + twoDigits(s);
    return twoDigits(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(s);
}

QString SubtitleTrackInfo::displayName() const
{
    return langName.isEmpty() ? lang : langName + QStringLiteral(" (") + lang + QLatin1Char(')');
}

QString VideoInfo::toString() const
{
    return QStringLiteral("VideoInfo(url: %1, title: %2, downloadMethod: %3, availableQualities: %4)")
        .arg(url, title, downloadMethod)
        .arg(availableQualities.size());
}

VideoPlatform VideoInfo::sitePlatform() const
{
    // Detection looks at url, not at resolvedMediaUrl, which may lie on another host than the
    // site.
    return urlPlatform ? *urlPlatform : PlatformDetector::detectPlatform(url);
}

QString VideoInfo::downloadTargetUrl() const
{
    if (!resolvedMediaUrl)
        return url;
    const QString trimmed = resolvedMediaUrl->trimmed();
    if (trimmed.isEmpty())
        return url;
    const QUrl parsed(trimmed, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // A resolved address counts only if it parses strictly, names a host part and uses http or
    // https. Anything else, such as a relative path, falls back to url.
    if (!parsed.isValid() || parsed.authority().isEmpty() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return url;
    return parsed.toString(QUrl::FullyEncoded);
}

} // namespace korvel
