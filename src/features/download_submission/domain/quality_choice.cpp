/*
 * Resolves a saved platform preference to one of the extracted qualities, or to no match. The list
 * is first narrowed to one media type; then the intent picks a quality, a specific target may fall
 * back to a lower height, and a preference without an intent is compared by text. Heights and
 * audio formats are read out of each quality's text and locator. No state changes between calls,
 * but the order of the list matters, since many searches take the first hit.
 */
#include "features/download_submission/domain/quality_choice.h"

#include <algorithm>
#include <cctype>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

const PlatformPreferenceResolution unmatched{};

// The first two are compared as whole locators, the last one as a prefix, so whatever follows its
// second colon does not matter.
constexpr auto bestVideoLocator = "ytdlp:best:mp4"_L1;
constexpr auto mp3AudioLocator = "ytdlp:audio:mp3"_L1;
constexpr auto allImagesPrefix = "gallerydl:all:"_L1;

PlatformPreferenceResolution matchedWith(const Quality& quality) {
    return {quality, true, std::nullopt};
}

MediaType mediaTypeOf(DownloadFileType fileType) {
    switch (fileType) {
    case DownloadFileType::audio:
        return MediaType::audio;
    case DownloadFileType::image:
        return MediaType::image;
    case DownloadFileType::subtitle:
        return MediaType::subtitle;
    case DownloadFileType::video:
        break;
    }
    return MediaType::video;
}

DownloadFileType fileTypeOf(MediaType mediaType) {
    switch (mediaType) {
    case MediaType::audio:
        return DownloadFileType::audio;
    case MediaType::image:
        return DownloadFileType::image;
    case MediaType::subtitle:
        return DownloadFileType::subtitle;
    case MediaType::video:
        break;
    }
    return DownloadFileType::video;
}

QString searchableText(const Quality& quality) {
    // The space keeps the end of the text and the start of the locator from joining into a format
    // name that neither contains.
    return (quality.qualityText + u' ' + quality.encryptedUrl).toLower();
}

// A letter, digit or underscore of ASCII: what a word boundary separates.
bool isWordUnit(QChar c) {
    const char16_t u = c.unicode();
    // The range check must come first, since std::isalnum is undefined for values beyond an
    // unsigned char. A letter outside ASCII therefore counts as a boundary.
    return u < 128 && (std::isalnum(int(u)) || u == u'_');
}

bool boundaryBefore(QStringView text, qsizetype at) {
    return at == 0 || !isWordUnit(text[at - 1]);
}

bool boundaryAfter(QStringView text, qsizetype end) {
    return end == text.size() || !isWordUnit(text[end]);
}

// The first whole word of three or four digits and a "p", in either case.
std::optional<int> heightWordIn(QStringView text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A run of digits counts only from its start and only after a boundary, so "x1080p" gives
        // nothing.
        if (!text[i].isDigit() || text[i].unicode() > 127 || !boundaryBefore(text, i))
            continue;
        qsizetype end = i;
        while (end < n && text[end].unicode() < 128 && text[end].isDigit())
            ++end;
        const qsizetype digits = end - i;
        // The character after the "p" must be a boundary too: "1080p" gives 1080, while "1080p60"
        // gives nothing. The check on end keeps the read inside the text.
        if (digits >= 3 && digits <= 4 && end < n && text[end].toLower() == u'p' && boundaryAfter(text, end + 1))
            return text.mid(i, digits).toInt();
        // Continues behind the digits. The loop's own step also passes the character at end, which
        // is no ASCII digit and so cannot start a height.
        i = end;
    }
    return std::nullopt;
}

bool hasWord(QStringView text, QLatin1String word) {
    // After a hit inside a longer word the search resumes one character on: in "14k 4k" the hit at
    // 1 fails because a digit precedes it, and the one at 4 passes.
    for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
        if (boundaryBefore(text, at) && boundaryAfter(text, at + word.size()))
            return true;
    }
    return false;
}

// The height a quality's text or locator names, as the whole word "1080p"
// (the first such word) or else "8k", "4k" or "2k".
std::optional<int> qualityHeight(const Quality& quality) {
    // The text is asked before the locator, and digits in either before a name in either: the text
    // "4K" with a locator holding the word "1080p" gives 1080.
    if (const auto height = heightWordIn(quality.qualityText))
        return height;
    if (const auto height = heightWordIn(quality.encryptedUrl))
        return height;
    static constexpr std::pair<QLatin1String, int> namedHeights[] = {
        {"8k"_L1, 4320}, {"4k"_L1, 2160}, {"2k"_L1, 1440}};
    // The larger names come first, so "8k" in the locator wins over "4k" in the text.
    for (const auto& [name, height] : namedHeights) {
        if (hasWord(quality.qualityText, name) || hasWord(quality.encryptedUrl, name))
            return height;
    }
    return std::nullopt;
}

QString qualityLabel(const Quality& quality) {
    const std::optional<int> height = qualityHeight(quality);
    return height ? QString::number(*height) + u'p' : quality.qualityText;
}

std::optional<QString> normalizeAudioOutputFormat(const QString& format) {
    const QString normalized = format.trimmed().toLower();
    if (normalized.isEmpty()) {
        return std::nullopt;
    }
    // AAC and M4A share one name from here on, so a target of " AAC " and a quality offering "m4a"
    // compare equal.
    return normalized == "aac"_L1 ? u"m4a"_s : normalized;
}

QString audioOutputFormatLabel(const QString& format) {
    static const QMap<QString, QString> labels{
        {u"m4a"_s, u"AAC"_s}, {u"mp3"_s, u"MP3"_s}, {u"opus"_s, u"Opus"_s}, {u"wav"_s, u"WAV"_s}, {u"flac"_s, u"FLAC"_s}};
    // Expects a normalized format, which is why "m4a" is shown as "AAC". A format outside the
    // table is put in capitals, "ogg" as "OGG".
    return labels.value(format, format.toUpper());
}

bool isLossless(const QString& format) {
    return format == "wav"_L1 || format == "flac"_L1;
}

QString audioFormatForQuality(const Quality& quality) {
    // A locator of the form "ytdlp:audio:FLAC" names its format itself and gives "flac"; when the
    // third part is blank the answer is "mp3".
    const QStringList parts = quality.encryptedUrl.toLower().split(u':');
    if (parts.size() >= 3 && parts[0] == "ytdlp"_L1 && parts[1] == "audio"_L1) {
        return normalizeAudioOutputFormat(parts[2]).value_or(u"mp3"_s);
    }
    const QString text = searchableText(quality);
    // Looks for plain substrings, and the order of this list decides when several occur: a text
    // with both "m4a" and "mp3" gives "mp3".
    for (const QLatin1String format : {"mp3"_L1, "m4a"_L1, "opus"_L1, "wav"_L1, "aac"_L1}) {
        if (text.contains(format)) {
            // The value is always there, because no format in the list is blank.
            return *normalizeAudioOutputFormat(format);
        }
    }
    return u"mp3"_s;
}

std::optional<Quality> firstWhere(const QList<Quality>& candidates, const std::function<bool(const Quality&)>& test) {
    const auto found = std::find_if(candidates.cbegin(), candidates.cend(), test);
    return found == candidates.cend() ? std::nullopt : std::optional<Quality>(*found);
}

std::optional<Quality> firstWithLocator(const QList<Quality>& candidates, QLatin1String locator) {
    return firstWhere(candidates, [locator](const Quality& q) { return q.encryptedUrl == locator; });
}

std::optional<Quality> firstWithLocatorPrefix(const QList<Quality>& candidates, QLatin1String prefix) {
    return firstWhere(candidates, [prefix](const Quality& q) { return q.encryptedUrl.startsWith(prefix); });
}

std::optional<Quality> firstOf(const QList<Quality>& candidates) {
    return candidates.isEmpty() ? std::nullopt : std::optional<Quality>(candidates.first());
}

// The highest quality whose height passes the test; among equal heights the first.
std::optional<Quality> tallestWhere(const QList<Quality>& candidates, const std::function<bool(int)>& accepts) {
    std::optional<Quality> best;
    int bestHeight = 0;
    for (const Quality& quality : candidates) {
        const std::optional<int> height = qualityHeight(quality);
        // Qualities without a readable height are passed over. The strict comparison keeps the
        // earlier of two equal heights.
        if (height && accepts(*height) && (!best || *height > bestHeight)) {
            best = quality;
            bestHeight = *height;
        }
    }
    return best;
}

std::optional<Quality> bestAvailableVideoQuality(const QList<Quality>& candidates) {
    // The dedicated best entry wins even when a height is listed. Without it the tallest quality
    // is taken, and without any height the first; an empty list gives none.
    if (auto best = firstWithLocator(candidates, bestVideoLocator)) {
        return best;
    }
    if (auto tallest = tallestWhere(candidates, [](int) { return true; })) {
        return tallest;
    }
    return firstOf(candidates);
}

// Aims for the tallest quality of at most 1080, and otherwise for the one closest above it.
std::optional<Quality> recommendedVideoQuality(const QList<Quality>& candidates) {
    QList<Quality> rest;
    std::copy_if(candidates.cbegin(), candidates.cend(), std::back_inserter(rest),
                 [](const Quality& q) { return q.encryptedUrl != bestVideoLocator; });
    // A list holding nothing but the best entry gives none here, and recommendedQuality then falls
    // back to that entry.
    if (rest.isEmpty()) {
        return std::nullopt;
    }
    QList<std::pair<int, Quality>> withHeight;
    for (const Quality& quality : rest) {
        if (const std::optional<int> height = qualityHeight(quality)) {
            withHeight.append({*height, quality});
        }
    }
    if (withHeight.isEmpty()) {
        return rest.first();
    }
    // Sorts from tall to low; being stable, it keeps the list's order among equal heights, so the
    // first listed one at the chosen height is found below.
    std::stable_sort(withHeight.begin(), withHeight.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const auto fitting = std::find_if(withHeight.cbegin(), withHeight.cend(),
                                      [](const auto& entry) { return entry.first <= 1080; });
    // With 2160, 1080 and 720 the result is 1080. With 2160 and 1440 nothing fits, so the last
    // entry, 1440, is taken.
    return fitting == withHeight.cend() ? withHeight.last().second : fitting->second;
}

std::optional<Quality> recommendedQuality(DownloadFileType fileType, const QList<Quality>& candidates) {
    switch (fileType) {
    case DownloadFileType::video:
        if (auto recommended = recommendedVideoQuality(candidates)) {
            return recommended;
        }
        return bestAvailableVideoQuality(candidates);
    case DownloadFileType::audio:
        // A ready MP3 output is preferred for audio, as the entry for all images is below;
        // otherwise the list's own order decides.
        if (auto mp3 = firstWithLocator(candidates, mp3AudioLocator)) {
            return mp3;
        }
        return firstOf(candidates);
    case DownloadFileType::image:
        if (auto all = firstWithLocatorPrefix(candidates, allImagesPrefix)) {
            return all;
        }
        return firstOf(candidates);
    case DownloadFileType::subtitle:
        break;
    }
    return firstOf(candidates);
}

// Makes a new quality for the wanted output instead of returning a candidate. The candidates only
// tell whether the format is on offer.
std::optional<Quality> audioOutputQualityFor(const PortableQualityTarget& target, const QList<Quality>& candidates,
                                             const QualityTextLookup& texts) {
    // A target without an output format becomes an empty text here, which normalizes to none and
    // ends the search.
    const std::optional<QString> format = normalizeAudioOutputFormat(target.outputFormat.value_or(QString()));
    if (!format) {
        return std::nullopt;
    }
    if (std::none_of(candidates.cbegin(), candidates.cend(),
                     [&](const Quality& q) { return audioFormatForQuality(q) == *format; })) {
        return std::nullopt;
    }
    const QString label = audioOutputFormatLabel(*format);
    // Only the fields set from here on differ from a default quality. A target of "aac" gets the
    // locator "ytdlp:audio:m4a" and the label "AAC".
    Quality quality;
    quality.encryptedUrl = u"ytdlp:audio:"_s + *format;
    quality.mediaType = MediaType::audio;
    quality.isVideoOnly = false;
    quality.isAudioOnly = true;
    // Lossless formats return before the bitrate check, so they match without one and ignore one
    // that is given.
    if (isLossless(*format)) {
        quality.qualityText = texts(u"configDialog.audioQualityLossless"_s, {{u"format"_s, label}});
        quality.size = texts(u"configDialog.audioSizeLossless"_s, {});
        return quality;
    }
    // A lossy target must name its bitrate, since both the text and tbr are made from it: MP3 at
    // 320 gets the bitrate text "320" and a tbr of 320.
    if (!target.targetBitrateKbps) {
        return std::nullopt;
    }
    const QString bitrate = QString::number(*target.targetBitrateKbps);
    quality.qualityText = texts(u"configDialog.audioQualityBitrate"_s, {{u"format"_s, label}, {u"bitrate"_s, bitrate}});
    quality.tbr = static_cast<double>(*target.targetBitrateKbps);
    return quality;
}

// Finds exact matches only; a nearby height is left to fallbackQualityForTarget, which adds a
// warning.
std::optional<Quality> qualityForTarget(const std::optional<PortableQualityTarget>& target,
                                        const QList<Quality>& candidates, const QualityTextLookup& texts) {
    if (!target) {
        return std::nullopt;
    }
    switch (target->fileType) {
    case DownloadFileType::video:
        if (!target->targetHeight) {
            return std::nullopt;
        }
        // A quality without a readable height yields an empty optional, which never equals the
        // wanted height.
        return firstWhere(candidates, [height = *target->targetHeight](const Quality& q) {
            return qualityHeight(q) == height;
        });
    case DownloadFileType::audio:
        return audioOutputQualityFor(*target, candidates, texts);
    case DownloadFileType::image:
        // Only a choice of all images can be found again in other media; any other image selection
        // gives none.
        if (target->imageSelectionMode != ImageSelectionMode::all) {
            return std::nullopt;
        }
        return firstWithLocatorPrefix(candidates, allImagesPrefix);
    case DownloadFileType::subtitle:
        break;
    }
    if (!target->languageCode) {
        return std::nullopt;
    }
    // The parentheses keep a short code from matching a longer one: "en" looks for "(en)" and so
    // passes over "(en-US)". The comparison is case-sensitive.
    const QString marker = u'(' + *target->languageCode + u')';
    return firstWhere(candidates, [&marker](const Quality& q) { return q.qualityText.contains(marker); });
}

PlatformPreferenceResolution fallbackQualityForTarget(const std::optional<PortableQualityTarget>& target,
                                                      const QList<Quality>& candidates,
                                                      const QualityTextLookup& texts) {
    if (!target) {
        return unmatched;
    }
    if (target->fileType == DownloadFileType::audio) {
        const std::optional<Quality> audio = audioOutputQualityFor(*target, candidates, texts);
        return audio ? matchedWith(*audio) : unmatched;
    }
    // Only a video target with a height has a next lower choice; image and subtitle targets stay
    // unmatched.
    if (target->fileType != DownloadFileType::video || !target->targetHeight) {
        return unmatched;
    }
    const qint64 limit = *target->targetHeight;
    // The fallback never goes above the request. For 1080 with 1440, 720 and 480 on offer it takes
    // 720; with 1440 alone there is no match.
    const std::optional<Quality> lower = tallestWhere(candidates, [limit](int height) { return height <= limit; });
    if (!lower) {
        return unmatched;
    }
    // The match carries both labels, here "1080p" as requested and "720p" as taken, so that the
    // caller can tell the substitution from an exact match.
    FormatSelectionWarning warning;
    warning.code = FormatSelectionWarningCode::exactUnavailable;
    warning.requestedLabel = QString::number(limit) + u'p';
    warning.fallbackLabel = qualityLabel(*lower);
    return {lower, true, warning};
}

std::optional<Quality> qualityForIntent(const std::optional<DownloadQualityIntent>& intent, DownloadFileType fileType,
                                        const std::optional<PortableQualityTarget>& target,
                                        const QList<Quality>& candidates, const QualityTextLookup& texts) {
    if (!intent) {
        return std::nullopt;
    }
    switch (*intent) {
    case DownloadQualityIntent::recommended:
        return recommendedQuality(fileType, candidates);
    case DownloadQualityIntent::bestAvailable:
        // Best and recommended differ for video only; the other types have one ranking for both.
        return fileType == DownloadFileType::video ? bestAvailableVideoQuality(candidates)
                                                   : recommendedQuality(fileType, candidates);
    case DownloadQualityIntent::specific:
        return qualityForTarget(target, candidates, texts);
    case DownloadQualityIntent::technicalStream:
        break;
    }
    return std::nullopt;
}

} // namespace

// A preference resolves to a single media type, so media that mixes images and videos is refused,
// as is a carousel. Audio or subtitles beside either do not count, and an empty list passes.
bool canApplySavedChoice(const VideoInfo& info) {
    if (info.isCarousel()) {
        return false;
    }
    bool hasImage = false;
    bool hasVideo = false;
    for (const Quality& quality : info.availableQualities) {
        hasImage = hasImage || quality.mediaType == MediaType::image;
        hasVideo = hasVideo || quality.mediaType == MediaType::video;
    }
    return !(hasImage && hasVideo);
}

PlatformPreferenceResolution resolveQualityForPlatformPreference(const PlatformQualityPreference& preference,
                                                                 const QList<Quality>& qualities,
                                                                 const QualityTextLookup& texts) {
    if (qualities.isEmpty()) {
        return unmatched;
    }
    const std::optional<PortableQualityTarget>& target = preference.qualityTarget;
    // The explicit file type comes first, then the target's, and the media type last, for
    // preferences that hold neither.
    const DownloadFileType fileType =
        preference.fileType.value_or(target ? target->fileType : fileTypeOf(preference.mediaType));
    QList<Quality> candidates;
    // Filtering before any search keeps each later step within the wanted type, so an audio
    // preference cannot end at a video through a "first in the list" fallback.
    std::copy_if(qualities.cbegin(), qualities.cend(), std::back_inserter(candidates),
                 [type = mediaTypeOf(fileType)](const Quality& q) { return q.mediaType == type; });
    // A technical stream is never carried over to other media, whatever the candidates are.
    if (candidates.isEmpty() || preference.qualityIntent == DownloadQualityIntent::technicalStream) {
        return unmatched;
    }
    if (const auto found = qualityForIntent(preference.qualityIntent, fileType, target, candidates, texts)) {
        return matchedWith(*found);
    }
    // Reached only when the exact search found nothing, so an available exact quality never comes
    // with a warning.
    if (preference.qualityIntent == DownloadQualityIntent::specific) {
        return fallbackQualityForTarget(target, candidates, texts);
    }
    // A saved intent that finds nothing ends here; the text comparison below is only for
    // preferences without an intent.
    if (preference.qualityIntent) {
        return unmatched;
    }
    // The media type is compared again because the candidates were filtered by the file type,
    // which may name another type than preference.mediaType.
    const std::optional<Quality> same = firstWhere(candidates, [&preference](const Quality& q) {
        return q.qualityText == preference.qualityText && q.mediaType == preference.mediaType;
    });
    return same ? matchedWith(*same) : unmatched;
}

QString savedChoiceWarningLine(const QString& platformName, const PlatformPreferenceResolution& resolution) {
    // A quality taken at 720p for a platform named "YouTube" gives "Saved YouTube preference
    // resolved to 720p: exactUnavailable". A missing quality or warning leaves its place empty.
    return u"Saved "_s + platformName + u" preference resolved to "_s
           + (resolution.quality ? resolution.quality->qualityText : QString()) + u": "_s
           + (resolution.warning ? u"exactUnavailable"_s : QString());
}

std::optional<Quality> allImagesQuality(const VideoInfo& info) {
    // Searches the whole list without a media type filter, so the locator prefix alone decides,
    // and the first such entry is returned.
    return firstWithLocatorPrefix(info.availableQualities, allImagesPrefix);
}

} // namespace korvel
