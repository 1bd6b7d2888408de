/*
 * Turns extracted text into a display title and works out which TikTok variant a download holds.
 * Title resolution and the generic-title check share one cleaner, so both judge the same text. On
 * the TikTok side, a stored plan yields a range string, the string is parsed into a selector with
 * an optional photo index, and ordering and sibling filtering build on that result. A formatter
 * for a bandwidth log line stands apart from both.
 */
#include "features/download_model/domain/services/output_metadata_policy.h"

#include "core/utils/json.h"
#include "features/download_model/domain/entities/execution_plan_json.h"
#include "core/utils/json_fields.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace korvel {
namespace {
// Gives nullopt for text that is missing, blank or made up only of invisible characters, so
// callers can treat a present result as something a user can read. Line breaks and tabs get their
// own pass because the second pattern needs at least two whitespace characters and would leave a
// single newline in place.
std::optional<QString> cleanMetadataText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression controls(QStringLiteral("[\\r\\n\\t]+"));
    static const QRegularExpression spaces(QStringLiteral("\\s{2,}"));
    static const QRegularExpression invisible(QStringLiteral("[\\x{200B}-\\x{200F}\\x{2060}\\x{FEFF}]"));
    QString cleaned = *text;
    cleaned.replace(controls, QStringLiteral(" "));
    cleaned.replace(spaces, QStringLiteral(" "));
    cleaned = cleaned.trimmed();
    // Zero-width characters are stripped from a copy, for this test only; a text with visible
    // content keeps them.
    if (cleaned.isEmpty() || QString(cleaned).remove(invisible).trimmed().isEmpty())
        return std::nullopt;
    return cleaned;
}

// Counts code points instead of UTF-16 units, so an emoji counts once and its surrogate pair is
// never cut in half. 200 code points pass unchanged; 201 become the first 197 plus three dots,
// which is 200 again.
QString shorten(const QString& text)
{
    const QList<uint> codePoints = text.toUcs4();
    if (codePoints.size() <= 200)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), 197) + QStringLiteral("...");
}

// "#a #b" gives true and "#a b" false. Text without any piece gives false, because the flag is set
// only once a hashtag has been seen.
bool hashtagsOnly(const QString& text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    bool any = false;
    for (const QString& piece : text.split(whitespace)) {
        if (piece.isEmpty())
            continue;
        if (!piece.startsWith(QLatin1Char('#')))
            return false;
        any = true;
    }
    return any;
}

QString kindWord(MediaType type)
{
    switch (type) {
    case MediaType::audio:
        return QStringLiteral("Audio");
    case MediaType::image:
        return QStringLiteral("Image");
    case MediaType::subtitle:
        return QStringLiteral("Subtitle");
    case MediaType::video:
        break;
    }
    return QStringLiteral("Video");
}

QString platformLabel(const QString& platform)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("dailymotion"), QStringLiteral("Dailymotion")}, {QStringLiteral("facebook"), QStringLiteral("Facebook")},
        {QStringLiteral("instagram"), QStringLiteral("Instagram")},     {QStringLiteral("pinterest"), QStringLiteral("Pinterest")},
        {QStringLiteral("reddit"), QStringLiteral("Reddit")},           {QStringLiteral("soundcloud"), QStringLiteral("SoundCloud")},
        {QStringLiteral("tiktok"), QStringLiteral("TikTok")},           {QStringLiteral("twitter"), QStringLiteral("Twitter")},
        {QStringLiteral("vimeo"), QStringLiteral("Vimeo")},             {QStringLiteral("youtube"), QStringLiteral("YouTube")}};
    const auto it = labels.constFind(platform.toLower());
    if (it != labels.constEnd())
        return *it;
    // Names outside the table only get their first letter raised, so "bilibili" becomes
    // "Bilibili"; the rest keeps the casing it came with.
    return platform.left(1).toUpper() + platform.mid(1);
}

// Position of a variant within a post: videos from best to watermarked, then photos, then audio.
// Downloads with no recognised output get 5 and so end up last.
int sortRank(const std::optional<TikTokPostOutput>& output)
{
    if (!output)
        return 5;
    switch (output->selector) {
    case TikTokMediaSelector::hdVideoNoWatermark:
        return 0;
    case TikTokMediaSelector::sdVideoNoWatermark:
        return 1;
    case TikTokMediaSelector::videoWithWatermark:
        return 2;
    case TikTokMediaSelector::photo:
        return 3;
    case TikTokMediaSelector::originalAudio:
        break;
    }
    return 4;
}

// The range of a gallery download plan (versions 1 to 3); none for any other text.
std::optional<QString> galleryPlanRange(const std::optional<QString>& planJson)
{
    const auto parsed = parsedExecutionPlan(planJson);
    // A reference into what the local above holds, so that local has to stay alive for the whole
    // function.
    const Json& plan = *parsed;
    if (!plan.is_object())
        return std::nullopt;
    // A field access that throws is treated like a plan of another kind, so one odd stored plan
    // can't abort the ordering of a whole list.
    try {
        if (JsonFields::optionalText(plan, "kind") != QStringLiteral("gallerydl"))
            return std::nullopt;
        const auto version = JsonFields::optionalInteger(plan, "version");
        if (!version || *version < 1 || *version > 3)
            return std::nullopt;
        return JsonFields::optionalText(plan, "range");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Puts the three video selectors into one group, 0, so that HD, SD and watermarked files of a post
// count as siblings.
int family(TikTokMediaSelector selector)
{
    switch (selector) {
    case TikTokMediaSelector::photo:
        return 1;
    case TikTokMediaSelector::originalAudio:
        return 2;
    default:
        return 0;
    }
}
} // namespace

namespace DownloadOutputMetadataPolicy {

// Tries the sources from most to least specific and returns the first usable one; the bare kind
// word at the end means the result is never empty.
QString resolveTitle(MediaType mediaType, const QString& platform, const std::optional<QString>& title,
                     const std::optional<QString>& description, const std::optional<QString>& uploader,
                     const std::optional<QDate>& uploadDate)
{
    const auto cleanTitle = cleanMetadataText(title);
    const auto cleanDescription = cleanMetadataText(description);
    // Handles titles that put engagement counts before the real text. With the title "1.2K views
    // Holiday trip" and the description "Holiday trip", the match is at 11, the prefix contains
    // "views", and the description is returned. The position must be above 0 because a match at
    // the start leaves no prefix to inspect, and descriptions under 8 units are skipped as too
    // short to be telling.
    if (platform.toLower() == QStringLiteral("facebook") && cleanTitle && cleanDescription
        && cleanDescription->size() >= 8) {
        const qsizetype at = cleanTitle->indexOf(*cleanDescription);
        static const QRegularExpression engagement(QStringLiteral("\\b(views?|reactions?|comments?|likes?)\\b"));
        if (at > 0 && engagement.match(cleanTitle->left(at).toLower()).hasMatch())
            return shorten(*cleanDescription);
    }
    // A usable title is returned at full length; only descriptions go through shorten.
    if (cleanTitle && !isGenericTitle(cleanTitle))
        return *cleanTitle;
    if (cleanDescription && !isGenericTitle(cleanDescription) && !hashtagsOnly(*cleanDescription))
        return shorten(*cleanDescription);
    const QString kind = kindWord(mediaType);
    if (const auto by = cleanMetadataText(uploader))
        return kind + QStringLiteral(" by ") + *by;
    // The literal platform "unknown" counts as no platform. Otherwise "tiktok" with a video gives
    // "TikTok video".
    if (const auto site = cleanMetadataText(platform); site && site->toLower() != QStringLiteral("unknown"))
        return platformLabel(*site) + QLatin1Char(' ') + kind.toLower();
    if (uploadDate && uploadDate->isValid())
        return kind + QLatin1Char(' ') + uploadDate->toString(QStringLiteral("yyyy-MM-dd"));
    return kind;
}

// A missing or blank title counts as generic, which lets resolveTitle move on to its next source.
bool isGenericTitle(const std::optional<QString>& title)
{
    const auto cleaned = cleanMetadataText(title);
    if (!cleaned)
        return true;
    static const QStringList placeholders{QStringLiteral("download"), QStringLiteral("image"), QStringLiteral("media"),
                                          QStringLiteral("post"),     QStringLiteral("untitled"), QStringLiteral("video")};
    if (placeholders.contains(cleaned->toLower()))
        return true;
    static const QRegularExpression extension(QStringLiteral("\\.[a-z0-9]{1,8}$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression opaque(QStringLiteral("^[A-Za-z0-9_-]+$"));
    static const QRegularExpression upper(QStringLiteral("[A-Z]"));
    static const QRegularExpression lower(QStringLiteral("[a-z]"));
    static const QRegularExpression other(QStringLiteral("[0-9_-]"));
    // Recognises opaque identifiers: without one trailing extension, the text must have at least
    // 40 characters, no spaces, both letter cases and a digit, underscore or hyphen. A long
    // all-lowercase slug fails the upper-case test and is kept as a title.
    const QString bare = QString(*cleaned).remove(extension);
    return bare.size() >= 40 && opaque.match(bare).hasMatch() && upper.match(bare).hasMatch()
        && lower.match(bare).hasMatch() && other.match(bare).hasMatch();
}

} // namespace DownloadOutputMetadataPolicy

// The plan's range field is read as a replay selector; a range in any other form gives nullopt.
std::optional<TikTokPostOutput> TikTokPostOutput::fromDownload(const DownloadEntity& download)
{
    const auto range = galleryPlanRange(download.executionPlanJson);
    return range ? fromReplaySelector(range) : std::nullopt;
}

std::optional<TikTokPostOutput> TikTokPostOutput::fromReplaySelector(const std::optional<QString>& selector)
{
    if (!selector)
        return std::nullopt;
    // Compares with the strings tiktokReplaySelector builds, so the spelling of these four isn't
    // repeated here. Photos carry a number and need the pattern below.
    for (const auto kind : {TikTokMediaSelector::hdVideoNoWatermark, TikTokMediaSelector::sdVideoNoWatermark,
                            TikTokMediaSelector::videoWithWatermark, TikTokMediaSelector::originalAudio}) {
        if (*selector == tiktokReplaySelector(kind, std::nullopt))
            return TikTokPostOutput{kind, std::nullopt};
    }
    // The first digit can't be 0, so "tiktok:photo:0" and "tiktok:photo:01" are rejected. \z
    // matches only at the very end, whereas $ would also accept a trailing newline.
    static const QRegularExpression photo(QStringLiteral("^tiktok:photo:([1-9][0-9]*)\\z"));
    const auto match = photo.match(*selector);
    bool ok = false;
    // The flag stays false without a match and is also false for a number too large for int, so
    // one check covers both.
    const int index = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
    if (!ok)
        return std::nullopt;
    return TikTokPostOutput{TikTokMediaSelector::photo, index};
}

QString TikTokPostOutput::stableLabel() const { return tiktokStableLabel(selector, photoIndex); }

bool TikTokPostOutput::isVideo() const { return family(selector) == 0; }

QList<DownloadEntity> orderTikTokPostDownloads(const DownloadRecords& downloads)
{
    // Points into the caller's list, so sorting moves small records and each entity is copied only
    // once, into the result.
    struct Keyed {
        int rank;
        int photo;
        const DownloadEntity* download;
    };
    std::vector<Keyed> keyed;
    for (const DownloadEntity& d : downloads) {
        const auto output = TikTokPostOutput::fromDownload(d);
        const int rank = sortRank(output);
        // Rank 3 is given only to photos, so the output is present whenever it is dereferenced
        // here.
        keyed.push_back({rank, rank == 3 ? output->photoIndex.value_or(0) : 0, &d});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.photo != b.photo)
            return a.photo < b.photo;
        // Falls back to the id, so the order of equal variants doesn't depend on the order of the
        // input.
        return a.download->id < b.download->id;
    });
    QList<DownloadEntity> ordered;
    for (const Keyed& k : keyed)
        ordered << *k.download;
    return ordered;
}

// A download without a recognised output is returned alone. Otherwise the result is drawn from the
// given list in post order: for an HD video among HD, SD, photo 1 and audio, it is HD and SD.
QList<DownloadEntity> tikTokPostMediaSiblings(const DownloadRecords& downloads, const DownloadEntity& download)
{
    const auto own = TikTokPostOutput::fromDownload(download);
    if (!own)
        return {download};
    QList<DownloadEntity> siblings;
    for (const DownloadEntity& d : orderTikTokPostDownloads(downloads)) {
        const auto output = TikTokPostOutput::fromDownload(d);
        if (output && family(output->selector) == family(own->selector))
            siblings << d;
    }
    return siblings;
}

namespace AdaptiveSegmentService {
QString logMessage(int segments, double bytesPerSecond)
{
    // Divides by the bytes in one MiB and rounds halves upward: 2621440 bytes per second is 2.5
    // and prints as 3, while anything under half a MiB prints as 0.
    return QStringLiteral("Adaptive segments: ") + QString::number(segments) + QStringLiteral(" (bandwidth: ")
        + QString::number(std::llround(bytesPerSecond / 1048576.0)) + QStringLiteral(" MiB/s)");
}
} // namespace AdaptiveSegmentService

} // namespace korvel
