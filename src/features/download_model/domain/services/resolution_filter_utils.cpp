/*
 * Writes yt-dlp filters that bound a resolution and, in the other direction, reads heights out of
 * quality labels. One bound expands into several filters, each is appended to a base selector, and
 * the variants are joined with "/", which yt-dlp tries from left to right. A last check tells
 * whether a request needs ffmpeg.
 */
#include "features/download_model/domain/services/resolution_filter_utils.h"

#include "features/download_model/domain/entities/video_info.h"

#include <QRegularExpression>
#include <algorithm>

namespace korvel {
namespace ResolutionFilterUtils {

QStringList boundedDimensionFilters(int height, bool exactOnly, bool widthAxis)
{
    const QString r = exactOnly ? QStringLiteral("=") : QStringLiteral("<=");
    const QString h = QString::number(height);
    // For 720 this gives "[width<=720][height>=720]" and then "[height<=?720]". The first catches
    // portrait video, whose 1280 lines would fail a plain height bound; the question mark lets
    // formats of unknown height through.
    if (!widthAxis && !exactOnly)
        return {QStringLiteral("[width") + r + h + QStringLiteral("][height>=") + h + QLatin1Char(']'),
                QStringLiteral("[height<=?") + h + QLatin1Char(']')};
    if (!widthAxis)
        return {QStringLiteral("[height") + r + h + QLatin1Char(']')};
    return {QStringLiteral("[height") + r + h + QLatin1Char(']'), QStringLiteral("[width") + r + h + QLatin1Char(']')};
}

QStringList boundedSelectorVariants(const QString& base, std::optional<int> height, bool exactOnly, bool widthAxis)
{
    // Without a height the base is passed on unfiltered, so joins still get one variant.
    if (!height)
        return {base};
    QStringList variants;
    for (const QString& filter : boundedDimensionFilters(*height, exactOnly, widthAxis))
        variants << base + filter;
    return variants;
}

QString joinSingleFileVariants(std::optional<int> height, const QString& base, bool exactOnly, bool widthAxis)
{
    return boundedSelectorVariants(base, height, exactOnly, widthAxis).join(QLatin1Char('/'));
}

QString joinVideoAudioVariants(const QString& video, const QString& audio, std::optional<int> height, bool exactOnly)
{
    QStringList pairs;
    // The audio part is repeated because "/" separates whole alternatives: "bv", "ba" and 720 give
    // "bv[height<=720]+ba/bv[width<=720]+ba".
    for (const QString& variant : boundedSelectorVariants(video, height, exactOnly, true))
        pairs << variant + QLatin1Char('+') + audio;
    return pairs.join(QLatin1Char('/'));
}

} // namespace ResolutionFilterUtils

namespace QualityResolutionParser {
namespace {
std::optional<int> digitsValue(const QString& digits)
{
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}
} // namespace

// Tries the most explicit notation first: "1080p60" gives 1080, then the shorter side of
// dimensions such as "1920x1080", and last the marketing names.
std::optional<int> parseHeight(const QString& label)
{
    const QString text = label.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression progressive(QStringLiteral("(\\d{3,4})\\s*p(?:\\d{2,3})?\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    if (const auto m = progressive.match(text); m.hasMatch())
        return digitsValue(m.captured(1));
    static const QRegularExpression dimensions(QStringLiteral("(\\d{3,5})\\s*[x\\x{00D7}]\\s*(\\d{3,5})"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (const auto m = dimensions.match(text); m.hasMatch())
        return std::min(m.captured(1).toInt(), m.captured(2).toInt());
    const QString lower = text.toLower();
    const std::pair<const char*, int> tokens[] = {{"8k", 4320}, {"4k", 2160}, {"2k", 1440}, {"uhd", 2160}, {"qhd", 1440}};
    for (const auto& [token, height] : tokens) {
        // The token must stand alone, so "128k" isn't read as "8k", but a frame rate may follow
        // directly, as in "4k60".
        const QRegularExpression word(QStringLiteral("(^|[^a-z0-9])")
                                      + QRegularExpression::escape(QString::fromLatin1(token))
                                      + QStringLiteral("(?:\\d{2,3})?([^a-z0-9]|$)"));
        if (word.match(lower).hasMatch())
            return height;
    }
    return std::nullopt;
}

// Other media types have no height, even if their label contains a number that would parse as one.
std::optional<int> heightForQuality(const Quality& quality)
{
    if (quality.mediaType != MediaType::video)
        return std::nullopt;
    return parseHeight(quality.qualityText);
}

} // namespace QualityResolutionParser

bool ytdlpRequestRequiresFfmpeg(bool extractAudio, const std::optional<QString>& formatSelector)
{
    if (extractAudio)
        return true;
    // A "+" asks yt-dlp to merge separate streams, which it does with ffmpeg; an absent selector
    // asks for no merge.
    return formatSelector && formatSelector->contains(QLatin1Char('+'));
}

} // namespace korvel
