/*
 * Finds the offered quality that stands in for a requested one, first by equal label and then by a
 * score that rewards closeness. Candidates are cut down to the requested media type before
 * anything is compared. Video is scored on height and codec and audio on bitrate, while subtitles
 * either match exactly or not at all. Separate helpers compare language tags, find a gallery's
 * all-images entry and decide on a login hint.
 */
#include "features/download_model/domain/services/quality_fallback_service.h"

#include "features/download_model/domain/entities/engine_locator.h"
#include "features/download_model/domain/services/resolution_filter_utils.h"

#include <QRegularExpression>
#include <cmath>

namespace korvel {
namespace {
// Lets different spellings of a codec compare equal: "avc1.64001F" and "H.264" both become "h264".
// An empty name or "none" counts as no codec, so two streams without one are not taken for a codec
// match.
std::optional<QString> normalizedCodec(const std::optional<QString>& codec)
{
    if (!codec || codec->isEmpty() || *codec == QStringLiteral("none"))
        return std::nullopt;
    const QString lower = codec->toLower();
    if (lower.startsWith(QStringLiteral("avc")) || lower == QStringLiteral("h264") || lower == QStringLiteral("h.264"))
        return QStringLiteral("h264");
    if (lower == QStringLiteral("vp9") || lower == QStringLiteral("vp09"))
        return QStringLiteral("vp9");
    if (lower == QStringLiteral("av1") || lower == QStringLiteral("av01"))
        return QStringLiteral("av1");
    return lower;
}

std::optional<int> roundedTbr(const Quality& q)
{
    // The bound keeps the rounded value inside the range of int, and the finite test keeps NaN and
    // infinity away from the conversion.
    if (!q.tbr || !std::isfinite(*q.tbr) || std::fabs(*q.tbr) > 1e9)
        return std::nullopt;
    return static_cast<int>(std::lround(*q.tbr));
}

// The number in the label takes precedence; the measured bitrate is used only when the label has
// none.
std::optional<int> audioBitrateOf(const Quality& q)
{
    if (const auto parsed = QualityFallbackService::parseAudioBitrate(q.qualityText))
        return parsed;
    return roundedTbr(q);
}

QualityFallbackResult unavailable(const Quality& requested, const Quality& first)
{
    return {first, true, requested.qualityText + QStringLiteral(" unavailable")};
}

// Highest score wins; ties go to the earlier candidate.
template <class Score>
const Quality* best(const QList<Quality>& candidates, Score score)
{
    // Points into the given list, which must outlive the result. It stays null when the score
    // function rejects every candidate by returning nullopt.
    const Quality* winner = nullptr;
    double winnerScore = 0;
    for (const Quality& q : candidates) {
        const auto s = score(q);
        if (s && (!winner || *s > winnerScore)) {
            winner = &q;
            winnerScore = *s;
        }
    }
    return winner;
}

QualityFallbackResult videoFallback(const Quality& requested, const QList<Quality>& candidates)
{
    const auto wanted = QualityResolutionParser::parseHeight(requested.qualityText);
    const auto codec = normalizedCodec(requested.vcodec);
    // Without a readable requested height there is nothing to measure against, so scoring is
    // skipped and the first candidate is reported as the substitute.
    const Quality* winner = !wanted ? nullptr : best(candidates, [&](const Quality& q) -> std::optional<double> {
        const auto height = QualityResolutionParser::parseHeight(q.qualityText);
        if (!height)
            return std::nullopt;
        const auto candidateCodec = normalizedCodec(q.vcodec);
        // An exact height scores 10000 and outweighs the 1000 for a matching codec. Closeness
        // fades fast, though: at 360 lines away it is worth about 28, so from there the codec
        // decides.
        double score = codec && candidateCodec && *codec == *candidateCodec ? 1000.0 : 0.0;
        score += 10000.0 / (std::abs(double(*height) - double(*wanted)) + 1.0);
        // Breaks near ties downward: for 1080, both 720 and 1440 score about 28 for distance, and
        // the bonus makes 720 win.
        if (*height <= *wanted)
            score += 50.0;
        return score;
    });
    if (!winner)
        return unavailable(requested, candidates.first());
    // Both heights can be dereferenced here: a winner exists only if the requested height was
    // read, and candidates with unreadable heights were never scored.
    return {*winner, true,
            QString::number(*wanted) + QStringLiteral("p unavailable, using ")
                + QString::number(*QualityResolutionParser::parseHeight(winner->qualityText)) + QLatin1Char('p')};
}

QualityFallbackResult audioFallback(const Quality& requested, const QList<Quality>& candidates)
{
    const auto wanted = audioBitrateOf(requested);
    const Quality* winner = !wanted ? nullptr : best(candidates, [&](const Quality& q) -> std::optional<double> {
        const auto rate = audioBitrateOf(q);
        if (!rate)
            return std::nullopt;
        double score = 10000.0 / (std::abs(double(*rate) - double(*wanted)) + 1.0);
        // Leans upward, the reverse of video: for 128, both 96 and 160 score about 303, and the
        // bonus lifts 160 to about 353.
        if (*rate >= *wanted)
            score += 50.0;
        return score;
    });
    if (!winner)
        return unavailable(requested, candidates.first());
    return {*winner, true, requested.qualityText + QStringLiteral(" unavailable, using ") + winner->qualityText};
}

// There is no nearest choice for subtitles, since another language would be no substitute; without
// a match the result is nullopt.
std::optional<QualityFallbackResult> subtitleMatch(const Quality& requested, const QList<Quality>& candidates)
{
    const auto identity = SubtitleQualityIdentity::tryParse(requested.encryptedUrl);
    const bool requestedAuto = requested.size.toLower().contains(QStringLiteral("auto"));
    for (const Quality& q : candidates) {
        const auto other = SubtitleQualityIdentity::tryParse(q.encryptedUrl);
        // With a parsed identity, language (ignoring case) and auto flag must both agree. Without
        // one, only candidates that also lack an identity are considered, by label and by whether
        // their size text mentions "auto".
        const bool matches = identity
            ? other && other->languageCode.compare(identity->languageCode, Qt::CaseInsensitive) == 0
                && other->isAuto == identity->isAuto
            : !other && q.qualityText == requested.qualityText
                && q.size.toLower().contains(QStringLiteral("auto")) == requestedAuto;
        if (matches)
            return QualityFallbackResult{q, false, std::nullopt};
    }
    return std::nullopt;
}
} // namespace

std::optional<QualityFallbackResult> QualityFallbackService::findBestMatch(const Quality& requested,
                                                                           const QList<Quality>& offered)
{
    QList<Quality> candidates;
    for (const Quality& q : offered) {
        if (q.mediaType == requested.mediaType)
            candidates << q;
    }
    // A request for video with sound should not land on a silent stream, so video-only entries are
    // dropped, unless nothing else is on offer.
    if (requested.mediaType == MediaType::video && !requested.isVideoOnly) {
        QList<Quality> muxed;
        for (const Quality& q : candidates) {
            if (!q.isVideoOnly)
                muxed << q;
        }
        if (!muxed.isEmpty())
            candidates = muxed;
    }
    if (candidates.isEmpty())
        return std::nullopt;
    // Runs before the label comparison because an equal label alone doesn't show that the auto
    // flag agrees too.
    if (requested.mediaType == MediaType::subtitle)
        return subtitleMatch(requested, candidates);
    for (const Quality& q : candidates) {
        if (q.qualityText == requested.qualityText)
            return QualityFallbackResult{q, false, std::nullopt};
    }
    if (requested.mediaType == MediaType::video)
        return videoFallback(requested, candidates);
    if (requested.mediaType == MediaType::audio)
        return audioFallback(requested, candidates);
    // Reached by the remaining media types, such as images, which have no measure of closeness.
    return unavailable(requested, candidates.first());
}

// Reads the first number followed by k, so "128kbps", "128 kb/s" and "128K" all give 128. Digits
// too large for int give nullopt.
std::optional<int> QualityFallbackService::parseAudioBitrate(const QString& label)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\s*k(?:bps|b/s)?"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(label);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

namespace LanguageTagMatcher {
bool matches(const QString& candidate, const std::optional<QString>& wanted)
{
    if (!wanted || wanted->trimmed().isEmpty())
        return false;
    const QString a = candidate.trimmed().toLower();
    const QString b = wanted->trimmed().toLower();
    if (a == b)
        return true;
    const QStringList pa = a.split(QLatin1Char('-'));
    const QStringList pb = b.split(QLatin1Char('-'));
    // The primary language must agree and at least one side must be without a subtag: "en" matches
    // "en-US" in either direction, but "en-US" doesn't match "en-GB".
    return pa.first() == pb.first() && (pa.size() == 1 || pb.size() == 1);
}
} // namespace LanguageTagMatcher

namespace GalleryDefaultQualitySelector {
std::optional<Quality> allImagesQuality(const VideoInfo& info)
{
    if (info.downloadMethod != QStringLiteral("gallerydl") || info.availableQualities.isEmpty())
        return std::nullopt;
    // A single entry that isn't an image rules out the default, since an all-images choice would
    // leave that entry behind.
    for (const Quality& q : info.availableQualities) {
        if (q.mediaType != MediaType::image)
            return std::nullopt;
    }
    for (const Quality& q : info.availableQualities) {
        if (q.encryptedUrl.startsWith(QStringLiteral("gallerydl:all:")))
            return q;
    }
    return std::nullopt;
}
} // namespace GalleryDefaultQualitySelector

namespace PlatformQualityHint {
namespace {
std::optional<int> simpleHeight(const QString& label)
{
    const QString lower = label.toLower();
    if (lower.contains(QStringLiteral("4k")))
        return 2160;
    static const QRegularExpression progressive(QStringLiteral("(\\d{3,4})p"));
    if (const auto m = progressive.match(lower); m.hasMatch())
        return m.captured(1).toInt();
    static const QRegularExpression dimensions(QStringLiteral("(\\d{3,5})x(\\d{3,5})"));
    // Takes the shorter side, so "1920x1080" and "1080x1920" both count as 1080.
    if (const auto m = dimensions.match(lower); m.hasMatch())
        return std::min(m.captured(1).toInt(), m.captured(2).toInt());
    return std::nullopt;
}
} // namespace

bool shouldHintLoginForHq(bool hasCookies, VideoPlatform platform, const VideoInfo& info)
{
    if (platform != VideoPlatform::bilibili || hasCookies)
        return false;
    std::optional<int> highest;
    for (const Quality& q : info.availableQualities) {
        if (q.isAudioOnly)
            continue;
        if (const auto h = simpleHeight(q.qualityText); h && (!highest || *h > *highest))
            highest = h;
    }
    // When no label could be read there is no hint, and a best height of exactly 720 doesn't
    // trigger one either.
    return highest && *highest < 720;
}
} // namespace PlatformQualityHint

} // namespace korvel
