/*
 * Reads colon-separated locator strings: which format yt-dlp should take, or which range
 * gallery-dl should. YtdlpLocator::parse picks a kind from the second piece and fills the fields
 * that kind uses, handing subtitle locators whole to SubtitleQualityIdentity::tryParse. The
 * GalleryLocator readers work apart from it and from each other. A locator that yields no value
 * gives nullopt, and the calls share nothing but constant prefixes and patterns.
 */
#include "features/download_model/domain/entities/engine_locator.h"

#include <QRegularExpression>
#include <QStringList>

namespace korvel {
namespace {
const QString kSubtitlePrefix = QStringLiteral("ytdlp:subtitle:");
const QString kAutoPrefix = QStringLiteral("auto:");
} // namespace

// Strips the prefix, then one optional "auto:" marker; whatever is left is the language code,
// unchecked. "ytdlp:subtitle:auto:en" gives "en" with isAuto set, while "ytdlp:subtitle:auto:"
// leaves nothing and gives none.
std::optional<SubtitleQualityIdentity> SubtitleQualityIdentity::tryParse(const QString& locator)
{
    if (!locator.startsWith(kSubtitlePrefix))
        return std::nullopt;
    QString rest = locator.mid(kSubtitlePrefix.size());
    bool isAuto = false;
    if (rest.startsWith(kAutoPrefix)) {
        rest = rest.mid(kAutoPrefix.size());
        isAuto = true;
    }
    if (rest.isEmpty())
        return std::nullopt;
    return SubtitleQualityIdentity{rest, isAuto};
}

std::optional<YtdlpLocator> YtdlpLocator::parse(const QString& locator)
{
    const QStringList pieces = locator.split(QLatin1Char(':'));
    if (pieces.size() < 2 || pieces[0] != QStringLiteral("ytdlp"))
        return std::nullopt;
    YtdlpLocator result;
    result.splitChapters = pieces.contains(QStringLiteral("split_chapters"));
    const QString kind = pieces[1].toLower();
    if (kind == QStringLiteral("best")) {
        result.kind = Kind::best;
        return result;
    }
    if (kind == QStringLiteral("raw")) {
        if (pieces.size() < 3)
            return std::nullopt;
        result.kind = Kind::raw;
        result.selector = pieces[2];
        return result;
    }
    if (kind == QStringLiteral("rawaudio")) {
        if (pieces.size() < 4)
            return std::nullopt;
        const QString format = pieces[3].toLower();
        if (format != QStringLiteral("mp3") && format != QStringLiteral("m4a"))
            return std::nullopt;
        result.kind = Kind::rawAudio;
        result.selector = pieces[2];
        result.audioFormat = format;
        return result;
    }
    if (kind == QStringLiteral("audio")) {
        result.kind = Kind::audio;
        // A missing format falls back to mp3; unlike for rawaudio, a given one is not checked
        // against a list here.
        result.audioFormat = pieces.size() >= 3 ? pieces[2].toLower() : QStringLiteral("mp3");
        return result;
    }
    if (kind == QStringLiteral("subtitle")) {
        result.subtitle = SubtitleQualityIdentity::tryParse(locator);
        if (!result.subtitle)
            return std::nullopt;
        result.kind = Kind::subtitle;
        return result;
    }
    // The pattern is open at the end, so "1080p60" reads as height 1080.
    static const QRegularExpression heightPattern(QStringLiteral("^(\\d+)p"));
    const auto match = heightPattern.match(pieces[1]);
    if (!match.hasMatch())
        return std::nullopt;
    // A run of digits too large for an int matches the pattern but fails here.
    bool ok = false;
    const int height = match.captured(1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    result.kind = Kind::height;
    result.height = height;
    return result;
}

namespace GalleryLocator {

std::optional<QString> range(const QString& locator)
{
    const QStringList pieces = locator.split(QLatin1Char(':'));
    if (pieces.size() < 2)
        return std::nullopt;
    const QString& second = pieces[1];
    if (second == QStringLiteral("browser"))
        return pieces.size() > 2 ? std::optional<QString>(pieces[2]) : std::nullopt;
    // The word itself stays in the result: "gallerydl:tiktok:a:b" gives "tiktok:a:b".
    if (second == QStringLiteral("tiktok"))
        return pieces.mid(1).join(QLatin1Char(':'));
    if (second == QStringLiteral("all") || second == QStringLiteral("all_videos"))
        return std::nullopt;
    return second;
}

std::optional<int> browserItemCount(const QString& locator)
{
    // \z also refuses a trailing newline, which $ would let through. The capture is at most two
    // digits, so toInt cannot fail.
    static const QRegularExpression pattern(QStringLiteral("^gallerydl:browser:all:([2-9]|[1-8][0-9]|9[0-6])\\z"));
    const auto match = pattern.match(locator);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

} // namespace GalleryLocator
} // namespace korvel
