/*
 * Translates a browser download envelope into what yt-dlp is given: a format selector, a quality
 * key that embeds it, and, for resolved recipes, an info JSON and a page address to retry from.
 * plannedFormat() makes the choice by recipe kind and mode, and both qualityKey() and
 * formatSelector() read its result, so the two stay in step. YouTube recipes can get a longer
 * chain of alternatives from the retry selectors. The functions share no changing state; the itag
 * table and the patterns are built once and then only read.
 */
#include "features/browser/domain/browser_recipe_planner.h"

#include "features/browser/domain/browser_format_error.h"

#include "core/utils/json.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace korvel::browser::BrowserRecipePlanner {

namespace {

// These ids stand both in the selector and in the info JSON's formats; if the two differed, yt-dlp
// would find no format to match.
const QString resolvedVideoId = QStringLiteral("korvel-video");
const QString resolvedAudioId = QStringLiteral("korvel-audio");

bool isAudio(const BrowserDownloadEnvelope& envelope) {
    return envelope.selection.mode == BrowserSelectionMode::audio;
}

// Either address is enough, so a recipe whose media lies on another host still counts through its
// page.
bool isOnYoutube(const BrowserDownloadRecipe& recipe) {
    return (recipe.pageUrl && isYoutubeHost(QUrl(*recipe.pageUrl).host())) ||
           isYoutubeHost(QUrl(recipe.sourceUrl).host());
}

QString languageFilter(const QString& language) {
    return QStringLiteral("[language=%1]").arg(language);
}

// With video v1, audio a1 and language en, a ytdlp recipe gives
// "v1+a1[language=en]/v1+bestaudio[acodec!=none][language=en]", while a dash recipe gives just
// "v1+a1". yt-dlp tries the parts between slashes from left to right.
QString adaptiveVideoSelector(const BrowserDownloadRecipe& recipe) {
    const QString video = recipe.videoFormatId.value_or(QString());
    const auto& language = recipe.audioLanguage;
    if (!recipe.audioFormatIds.isEmpty()) {
        const QString pair = video + QLatin1Char('+') + recipe.audioFormatIds.first();
        if (recipe.kind == BrowserRecipeKind::dash || !language)
            return pair;
        return pair + languageFilter(*language) + QLatin1Char('/') + video + QStringLiteral("+bestaudio[acodec!=none]") +
               languageFilter(*language);
    }
    // No audio id is known here, so the language is a preference only: the second alternative
    // takes the best audio in whatever language.
    if (language)
        return video + QStringLiteral("+bestaudio") + languageFilter(*language) + QLatin1Char('/') + video +
               QStringLiteral("+bestaudio");
    return video;
}

// Audio a1 with language en gives "a1[language=en]/bestaudio[acodec!=none][language=en]". Without
// a language, only a ytdlp recipe on YouTube gets a fallback; the others insist on the exact id.
QString adaptiveAudioSelector(const BrowserDownloadRecipe& recipe) {
    const QString audio = recipe.audioFormatIds.value(0);
    if (recipe.audioLanguage)
        return audio + languageFilter(*recipe.audioLanguage) + QStringLiteral("/bestaudio[acodec!=none]") +
               languageFilter(*recipe.audioLanguage);
    if (recipe.kind == BrowserRecipeKind::ytdlp && isOnYoutube(recipe))
        return audio + QStringLiteral("/bestaudio[acodec!=none]");
    return audio;
}

// The selector part of the quality key, and the container that follows it
// in audio mode.
struct PlannedFormat {
    QString prefix;
    QString selector;
    bool withContainer = false;
};

// Calls retryFormatSelector() for YouTube recipes, which can itself lead back here through
// formatSelector(). The two don't loop, because the calls below are made only for kinds and hosts
// that the retry function handles on its own; keep both conditions in step.
PlannedFormat plannedFormat(const BrowserDownloadEnvelope& envelope) {
    const BrowserDownloadRecipe& recipe = envelope.recipe;
    const bool audio = isAudio(envelope);
    switch (recipe.kind) {
    case BrowserRecipeKind::direct:
    case BrowserRecipeKind::hls:
    case BrowserRecipeKind::f4m:
        // These kinds carry no format ids into the selector, so yt-dlp's own ranking decides;
        // "/best" serves sources without a separate audio stream.
        if (audio)
            return {QStringLiteral("ytdlp:audio"), QStringLiteral("bestaudio/best"), true};
        return {QStringLiteral("ytdlp:raw"), QStringLiteral("best"), false};
    case BrowserRecipeKind::ytdlp:
    case BrowserRecipeKind::dash:
        if (audio)
            return {QStringLiteral("ytdlp:rawaudio"), adaptiveAudioSelector(recipe), true};
        // A YouTube video gets the whole chain of alternatives on the first attempt already, not
        // only on a retry.
        if (recipe.kind == BrowserRecipeKind::ytdlp && isOnYoutube(recipe))
            return {QStringLiteral("ytdlp:raw"), retryFormatSelector(envelope), false};
        return {QStringLiteral("ytdlp:raw"), adaptiveVideoSelector(recipe), false};
    case BrowserRecipeKind::resolved:
        break;
    }
    // Asks for two streams only when resolvedInfoJson() lists two; both decide by whether
    // audioSourceUrls is empty.
    QString ids = audio ? resolvedAudioId
                        : recipe.audioSourceUrls.isEmpty() ? resolvedVideoId
                                                           : resolvedVideoId + QLatin1Char('+') + resolvedAudioId;
    // The ids above exist only in our info JSON. The alternatives after the slash let the same
    // selector work on formats read from the YouTube page itself.
    if (isOnYoutube(recipe))
        ids += QLatin1Char('/') + retryFormatSelector(envelope);
    return {audio ? QStringLiteral("ytdlp:rawaudio") : QStringLiteral("ytdlp:raw"), ids, audio};
}

// Keeps the first of equal alternatives, since the order is the order of preference.
QString joinedAlternatives(const QStringList& alternatives) {
    QStringList distinct;
    for (const QString& alternative : alternatives) {
        if (!distinct.contains(alternative))
            distinct << alternative;
    }
    return distinct.join(QLatin1Char('/'));
}

// For video 137, audio 140 and language en the chain is
// "137+140/137+bestaudio[language=en]/137+bestaudio/bestvideo[height<=1080]+bestaudio/best[height<=1080]/bestvideo+bestaudio/best".
// It loosens step by step, and without a video id only the last two remain.
QString youtubeVideoRetrySelector(const BrowserDownloadRecipe& recipe) {
    QStringList alternatives;
    const QString video = recipe.videoFormatId.value_or(QString());
    if (!video.isEmpty()) {
        for (const QString& audio : recipe.audioFormatIds)
            alternatives << video + QLatin1Char('+') + audio;
        if (recipe.audioLanguage)
            alternatives << video + QStringLiteral("+bestaudio") + languageFilter(*recipe.audioLanguage);
        alternatives << video + QStringLiteral("+bestaudio");
    }
    // Replaces a lost format by one no taller than the chosen one; an id the table lacks skips
    // this step.
    if (const auto height = youtubeHeightForItag(video)) {
        const QString cap = QStringLiteral("[height<=%1]").arg(*height);
        alternatives << QStringLiteral("bestvideo") + cap + QStringLiteral("+bestaudio")
                     << QStringLiteral("best") + cap;
    }
    alternatives << QStringLiteral("bestvideo+bestaudio") << QStringLiteral("best");
    return joinedAlternatives(alternatives);
}

// Audio ids 140 and 251 without a language give "140/251/bestaudio[acodec!=none]/bestaudio/best";
// the final "best" may bring a video along.
QString youtubeAudioRetrySelector(const BrowserDownloadRecipe& recipe) {
    QStringList alternatives = recipe.audioFormatIds;
    if (recipe.audioLanguage)
        alternatives << QStringLiteral("bestaudio[acodec!=none]") + languageFilter(*recipe.audioLanguage);
    alternatives << QStringLiteral("bestaudio[acodec!=none]") << QStringLiteral("bestaudio/best");
    return joinedAlternatives(alternatives);
}

// Takes the id from the first path segment on youtu.be, from "v" on /watch, or from the segment
// after /shorts or /live. Other paths leave the id empty, which the pattern rejects together with
// ids that aren't 11 characters long.
std::optional<QString> youtubeVideoId(const QString& pageUrl) {
    static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9_-]{11}\\z"));
    const QUrl url(pageUrl);
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || !isYoutubeHost(url.host()))
        return std::nullopt;
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString id;
    if (url.host().toLower() == QLatin1String("youtu.be"))
        id = segments.value(0);
    else if (segments.size() == 1 && segments[0] == QLatin1String("watch"))
        id = QUrlQuery(url).queryItemValue(QStringLiteral("v"));
    else if (segments.size() >= 2 &&
             (segments[0] == QLatin1String("shorts") || segments[0] == QLatin1String("live")))
        id = segments[1];
    if (!idPattern.match(id).hasMatch())
        return std::nullopt;
    return id;
}

// Looks at the path alone, so a query after "clip.webm" doesn't hide the extension. The word must
// be lower case, as both texts are lowered.
bool says(const QString& mimeType, const QString& url, const QString& word) {
    return mimeType.toLower().contains(word) || QUrl(url).path().toLower().endsWith(QLatin1Char('.') + word);
}

bool isHls(const QString& mimeType, const QString& url) {
    const QString type = mimeType.toLower();
    return type.contains(QLatin1String("mpegurl")) || QUrl(url).path().toLower().endsWith(QLatin1String(".m3u8"));
}

// To yt-dlp a codec of "none" means that the stream lacks that track, while "unknown" means it is
// there but unnamed. A video without an audio codec therefore counts as silent, and the caller
// must pass "unknown" for a muxed one.
Json streamFormat(const QString& id, const QString& url, const QString& mimeType, bool video,
                  const std::optional<QString>& videoCodec, const std::optional<QString>& audioCodec) {
    QString ext;
    // WebM is tested first since it can hold either kind; "audio/mpeg" needs its own test because
    // it doesn't contain "mp3".
    if (says(mimeType, url, QStringLiteral("webm")))
        ext = QStringLiteral("webm");
    else if (video)
        ext = QStringLiteral("mp4");
    else
        ext = says(mimeType, url, QStringLiteral("mp3")) || mimeType.toLower() == QLatin1String("audio/mpeg")
                  ? QStringLiteral("mp3")
                  : QStringLiteral("m4a");
    Json format = Json::object();
    format["format_id"] = toStdString(id);
    format["url"] = toStdString(url);
    format["ext"] = toStdString(ext);
    format["protocol"] = isHls(mimeType, url) ? "m3u8_native" : "https";
    format["vcodec"] = video ? toStdString(videoCodec.value_or(QStringLiteral("unknown"))) : "none";
    format["acodec"] = audioCodec ? toStdString(*audioCodec) : std::string(video ? "none" : "unknown");
    return format;
}

} // namespace

// Gives, for example, "ytdlp:audio:mp3", "ytdlp:rawaudio:a1:m4a" or "ytdlp:raw:best".
QString qualityKey(const BrowserDownloadEnvelope& envelope) {
    const PlannedFormat planned = plannedFormat(envelope);
    // This form leaves its selector out of the key; formatSelector() still returns it.
    if (planned.prefix == QLatin1String("ytdlp:audio"))
        return planned.prefix + QLatin1Char(':') + envelope.selection.container;
    QString key = planned.prefix + QLatin1Char(':') + planned.selector;
    if (planned.withContainer)
        key += QLatin1Char(':') + envelope.selection.container;
    return key;
}

QString formatSelector(const BrowserDownloadEnvelope& envelope) {
    QString selector = plannedFormat(envelope).selector;
    // An adaptive recipe without the format ids its mode needs names nothing
    // yt-dlp could pick; an empty selector would let it choose on its own.
    if (selector.isEmpty())
        throw BrowserFormatError(QStringLiteral("browser_recipe_not_adaptive"));
    return selector;
}

// Recipes that aren't adaptive or not on YouTube have no wider chain and get their ordinary
// selector, with the exception formatSelector() may throw. YouTube ones are answered without going
// back to plannedFormat(), which ends the recursion between the two.
QString retryFormatSelector(const BrowserDownloadEnvelope& envelope) {
    const BrowserDownloadRecipe& recipe = envelope.recipe;
    const bool adaptive = recipe.kind == BrowserRecipeKind::ytdlp || recipe.kind == BrowserRecipeKind::dash ||
                          recipe.kind == BrowserRecipeKind::resolved;
    if (!adaptive || !isOnYoutube(recipe))
        return formatSelector(envelope);
    return isAudio(envelope) ? youtubeAudioRetrySelector(recipe) : youtubeVideoRetrySelector(recipe);
}

std::optional<QString> resolvedInfoJson(const BrowserDownloadEnvelope& envelope) {
    const BrowserDownloadRecipe& recipe = envelope.recipe;
    if (recipe.kind != BrowserRecipeKind::resolved)
        return std::nullopt;
    Json formats = Json::array();
    if (isAudio(envelope)) {
        // In audio mode the recipe's main source is itself the audio stream, so audioSourceUrls
        // isn't consulted.
        formats.push_back(
            streamFormat(resolvedAudioId, recipe.sourceUrl, recipe.mimeType, false, std::nullopt, recipe.audioCodec));
    } else {
        const bool separateAudio = !recipe.audioSourceUrls.isEmpty();
        // Without a separate audio source the main stream is taken to carry the sound, so its
        // codec is at least "unknown"; with one, the video is marked silent and the audio codec
        // goes to the second format.
        const std::optional<QString> muxedAudio =
            separateAudio ? std::nullopt : std::optional<QString>(recipe.audioCodec.value_or(QStringLiteral("unknown")));
        formats.push_back(
            streamFormat(resolvedVideoId, recipe.sourceUrl, recipe.mimeType, true, recipe.videoCodec, muxedAudio));
        if (separateAudio)
            formats.push_back(streamFormat(resolvedAudioId, recipe.audioSourceUrls.first(),
                                           recipe.audioMimeType.value_or(QString()), false, std::nullopt,
                                           recipe.audioCodec));
    }
    Json info = Json::object();
    info["_type"] = "video";
    info["id"] = toStdString(envelope.analysisId);
    info["title"] = toStdString(recipe.title.value_or(QStringLiteral("Browser media")));
    info["extractor"] = "KorvelBrowser";
    info["extractor_key"] = "KorvelBrowser";
    info["formats"] = std::move(formats);
    return toQString(info.dump());
}

// Rebuilds a plain watch address from the video id alone, which drops playlist and time
// parameters. The page address is tried first and the referer header, looked up in lower case,
// only when that yields no id.
std::optional<QString> retrySourceUrl(const BrowserDownloadEnvelope& envelope) {
    const BrowserDownloadRecipe& recipe = envelope.recipe;
    if (recipe.kind != BrowserRecipeKind::resolved)
        return std::nullopt;
    std::optional<QString> id;
    if (recipe.pageUrl)
        id = youtubeVideoId(*recipe.pageUrl);
    if (!id && recipe.headers.contains(QStringLiteral("referer")))
        id = youtubeVideoId(recipe.headers.value(QStringLiteral("referer")));
    if (!id)
        return std::nullopt;
    return QStringLiteral("https://www.youtube.com/watch?v=") + *id;
}

std::optional<int> youtubeHeightForItag(const QString& formatId) {
    // Filled on first use from lists grouped by height, then looked up by id: "137" gives 1080 and
    // "22" gives 720. Keys are the plain decimal texts, so an empty id or one with a suffix finds
    // nothing. An itag belongs in one list only, as a later insert would replace the earlier
    // height.
    static const QHash<QString, int> heights = [] {
        const std::pair<int, QList<int>> byHeight[] = {
            {144, {17, 91, 160, 278, 330, 394, 597, 598, 694}},
            {240, {5, 36, 92, 132, 133, 242, 331, 395, 695}},
            {360, {18, 34, 43, 93, 134, 167, 243, 332, 396, 696}},
            {480, {35, 44, 94, 135, 168, 218, 219, 244, 245, 246, 333, 397, 697}},
            {720, {22, 45, 95, 136, 169, 247, 298, 302, 334, 398, 698}},
            {1080, {37, 46, 96, 137, 170, 248, 299, 303, 335, 399, 699}},
            {1440, {264, 271, 304, 308, 336, 400, 700}},
            {2160, {138, 266, 272, 305, 313, 315, 337, 401, 701}},
            {4320, {402, 571, 702}},
        };
        QHash<QString, int> table;
        for (const auto& [height, itags] : byHeight) {
            for (int itag : itags)
                table.insert(QString::number(itag), height);
        }
        return table;
    }();
    const auto it = heights.constFind(formatId);
    if (it == heights.cend())
        return std::nullopt;
    return *it;
}

} // namespace korvel::browser::BrowserRecipePlanner
