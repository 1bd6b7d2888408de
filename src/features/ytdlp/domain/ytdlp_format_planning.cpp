/*
 * Turns a download request into the yt-dlp format plan: selector, sort order, container handling,
 * label, chapters and URLs. The quality's "ytdlp:..." locator is parsed first into a base choice,
 * which plan() then adjusts. Audio requests settle only the output format, while video requests
 * pass through container planning, forced webm or mp4 recoding and finally the universal playback
 * profile. Each later step may overwrite what an earlier one set, so their order decides the
 * result. The live-stream fallback is appended after the selector is final.
 */
#include "features/ytdlp/domain/ytdlp_format_planning.h"

#include "core/utils/json.h"
#include "features/download_model/domain/services/container_planner.h"
#include "features/download_model/domain/services/format_selector_service.h"
#include "features/download_model/domain/services/resolution_filter_utils.h"

#include <QRegularExpression>

namespace korvel::YtdlpFormatPlanning {

namespace {
// yt-dlp tries the alternatives from left to right. The first two need a known audio codec; the
// last two, with "!=?", also accept formats whose codec is not reported.
const QString kAudioSelector =
    QStringLiteral("bestaudio[acodec!=none]/best[acodec!=none]/bestaudio[acodec!=?none]/best[acodec!=?none]");
// The prefix test "^=" covers m3u8_native as well as m3u8.
const QString kLiveFallback = QStringLiteral("best[protocol^=m3u8]");
const QString kUniversalMergeOrder = QStringLiteral("mp4/mkv/webm");

// Treats blank text as unset, but returns other text untrimmed.
std::optional<QString> nonBlank(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// youTubeResolution has three states: empty for a "best" request, otherwise whether a fixed
// resolution is wanted from YouTube or from another site. Codec preferences are first normalised
// for the container, so the sort options and the selector work from the same pair.
YtdlpFormatParse parseVideoKind(AudioCodecPreference audioCodec, const std::optional<QString>& audioLanguage,
                                ContainerFormatPreference container, FpsPreference fps,
                                std::optional<int> height, VideoCodecPreference videoCodec,
                                std::optional<bool> youTubeResolution) {
    const auto video = FormatSelectorService::normalizeVideoCodecForContainer(videoCodec, container);
    const auto audio = FormatSelectorService::normalizeAudioCodecForContainer(audioCodec, container);
    YtdlpFormatParse parse;
    parse.mergeFormatPriority = FormatSelectorService::resolveMergeFormatPriority(container);
    parse.sortOptions = FormatSelectorService::buildSortOptions(audio, container, fps, height, video);
    // The resolution selector needs both the flag and a height. A "best" request with a height
    // still takes the general selector, with that height passed along.
    parse.format =
        youTubeResolution && height
            ? FormatSelectorService::buildResolutionFormatSelector(audio, container, *height,
                                                                   *youTubeResolution, video, audioLanguage)
            : FormatSelectorService::buildBestFormatSelector(audio, container, height, video, audioLanguage);
    parse.videoFormat = containerExtension(container);
    return parse;
}
} // namespace

QString containerExtension(ContainerFormatPreference container) {
    return toString(container);
}

// The locator has the shape "ytdlp:<kind>[:<fields>]". Anything unrecognised gives an empty parse
// instead of an error, so callers must expect every field to be unset. The kind is matched in
// lower case, while the "ytdlp" prefix must match exactly.
YtdlpFormatParse parseYtdlpFormat(const QString& locator, AudioCodecPreference audioCodec,
                                  const std::optional<QString>& audioLanguage,
                                  ContainerFormatPreference container, FpsPreference fps, bool isYouTube,
                                  std::optional<int> height, VideoCodecPreference videoCodec) {
    const QStringList parts = locator.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.first() != QStringLiteral("ytdlp")) {
        return {};
    }
    const QString kind = parts.at(1).toLower();
    // The marker may stand in any field, but only the "best" and resolution kinds pass it on.
    const bool splitChapters = parts.contains(QStringLiteral("split_chapters"));
    const auto language = nonBlank(audioLanguage);
    if (kind == QStringLiteral("best")) {
        auto parse = parseVideoKind(audioCodec, language, container, fps, height, videoCodec, std::nullopt);
        parse.splitChapters = splitChapters;
        return parse;
    }
    if (kind == QStringLiteral("audio")) {
        YtdlpFormatParse parse;
        // "ytdlp:audio:opus" gives opus; a bare "ytdlp:audio" falls back to mp3.
        parse.audioFormat = parts.size() > 2 ? parts.at(2).toLower() : QStringLiteral("mp3");
        // The language is a preference, not a demand: for "en" the filtered bestaudio comes first,
        // and the general selector follows if no such track exists.
        parse.format = language ? QStringLiteral("bestaudio[acodec!=none][language=") + *language +
                                      QStringLiteral("]/") + kAudioSelector
                                : kAudioSelector;
        if (parse.audioFormat == QStringLiteral("opus")) {
            parse.sortOptions = QStringLiteral("acodec:opus");
        }
        return parse;
    }
    if (kind == QStringLiteral("rawaudio")) {
        YtdlpFormatParse parse;
        // "ytdlp:rawaudio:140:m4a" selects format 140 with m4a output. A missing field or another
        // extension leaves the parse empty, so no half-filled result escapes.
        if (parts.size() >= 4) {
            const QString extension = parts.at(3).toLower();
            if (extension == QStringLiteral("mp3") || extension == QStringLiteral("m4a")) {
                parse.format = parts.at(2);
                parse.audioFormat = extension;
            }
        }
        return parse;
    }
    if (kind == QStringLiteral("raw")) {
        YtdlpFormatParse parse;
        // The format id is taken from the original field, not lower-cased, because yt-dlp format
        // ids are case-sensitive.
        if (parts.size() >= 3) {
            parse.format = parts.at(2);
            parse.videoFormat = containerExtension(container);
        }
        return parse;
    }
    // Anchored only at the start, so "1080p60" also gives 1080. The number in the locator is used
    // in place of the height argument.
    static const QRegularExpression resolution(QStringLiteral("^(\\d+)p"));
    if (const auto match = resolution.match(kind); match.hasMatch()) {
        auto parse = parseVideoKind(audioCodec, language, container, fps, match.captured(1).toInt(),
                                    videoCodec, isYouTube);
        parse.splitChapters = splitChapters;
        return parse;
    }
    return {};
}

// Only video for Windows under the universal playback profile can need the probe.
bool needsDeviceProbe(const StartDownloadRequest& request) {
    if (!request.enforceUniversalPlaybackProfile || request.quality.mediaType == MediaType::audio ||
        request.playbackTarget != PlaybackPlatformTarget::windows) {
        return false;
    }
    const auto height = QualityResolutionParser::heightForQuality(request.quality);
    // An unknown height counts as possibly large: 1080 needs no probe, while 1440 or no height
    // does.
    return !height || *height > 1080;
}

// Combines the parsed locator with the request's preferences. preferKeptVp9 matters only in the
// universal playback profile branch, where it is passed to the sort options.
YtdlpFormatPlan plan(const StartDownloadRequest& request, VideoPlatform platform, bool preferKeptVp9) {
    const Quality& quality = request.quality;
    const bool isYouTube = platform == VideoPlatform::youtube;
    const bool isAudio = quality.mediaType == MediaType::audio;
    const auto height = QualityResolutionParser::heightForQuality(quality);
    const auto container = request.containerFormatPreference;
    const auto parse =
        parseYtdlpFormat(quality.encryptedUrl, request.audioCodecPreference, request.audioLanguage, container,
                         request.fpsPreference, isYouTube, height, request.videoCodecPreference);

    YtdlpFormatPlan out;
    out.format = parse.format;
    out.sortOptions = parse.sortOptions;
    out.videoFormat = parse.videoFormat;
    out.audioFormat = parse.audioFormat;
    out.mergeFormatPriority = parse.mergeFormatPriority;
    out.splitChapters = parse.splitChapters;
    out.targetHeight = isAudio ? std::nullopt : height;

    if (isAudio) {
        // A recognised request format overrides the locator's. Unrecognised text leaves the parsed
        // format in place.
        if (const auto requested = normalizeAudioOutputFormat(request.audioOutputFormat)) {
            out.audioFormat = requested;
        }
        // Parsing a raw locator sets no audio format, so the source codec is the remaining clue.
        // An explicit request has already been applied and takes precedence.
        if (!out.audioFormat && quality.encryptedUrl.startsWith(QStringLiteral("ytdlp:raw:"))) {
            out.audioFormat = inferRawAudioFormat(quality);
        }
    }
    // Must follow the audio format choices above, since the label prints the final format.
    out.qualityLabel = outputQualityLabel(request.audioBitrateKbps, out.audioFormat, quality);
    // A video's label is its quality text, whose height is already known.
    out.qualityLabelHeight = quality.mediaType == MediaType::video
                                 ? height
                                 : QualityResolutionParser::parseHeight(out.qualityLabel);

    if (!isAudio) {
        // For video the container plan replaces the merge order taken from the parse.
        const auto containerPlan = ContainerPlanner::plan(container, quality.acodec, quality.vcodec);
        out.mergeFormatPriority = containerPlan.mergeFormatPriority;
        out.remuxVideo = containerPlan.remuxVideo;
        out.recodeVideo = containerPlan.recodeVideo;
        // A forced recode drops the remux, so the plan does not carry both conversions at once.
        if (ContainerPlanner::shouldForceWebmOutputRecode(platform, out.recodeVideo, out.remuxVideo,
                                                          quality.acodec, quality.vcodec, out.videoFormat)) {
            out.recodeVideo = QStringLiteral("webm");
            out.remuxVideo.reset();
            out.mergeFormatPriority = QStringLiteral("webm/mkv/mp4");
        }
        // Tested separately from the forced case because the container plan may have chosen webm
        // itself. Either way the source selector and the sort order are swapped for recode
        // sources; a height of 720 gives "res:720,ext:webm:opus".
        if (out.recodeVideo && out.recodeVideo->toLower() == QStringLiteral("webm")) {
            out.format = ContainerPlanner::buildWebmRecodeSourceSelector(height);
            out.sortOptions = height ? QStringLiteral("res:%1,ext:webm:opus").arg(*height)
                                     : QStringLiteral("res,ext:webm:opus");
        }
        // Reads the recode and remux values as the webm step left them, so it has to run after it.
        if (ContainerPlanner::shouldForceMp4OutputRecode(platform, out.recodeVideo, out.remuxVideo,
                                                         quality.vcodec, out.videoFormat)) {
            out.recodeVideo = QStringLiteral("mp4");
            out.remuxVideo.reset();
            out.mergeFormatPriority = kUniversalMergeOrder;
        }
        // Comes last among the video steps because it overrules them: any recode or remux is
        // cleared, and the selector, sort order and merge order are replaced. Moving it earlier
        // would let a container preference undo the profile.
        if (request.enforceUniversalPlaybackProfile) {
            out.recodeVideo.reset();
            out.remuxVideo.reset();
            out.mergeFormatPriority = kUniversalMergeOrder;
            out.format = ContainerPlanner::buildPlaybackProfileSourceSelector(request.audioLanguage,
                                                                              isYouTube, height);
            out.sortOptions = FormatSelectorService::buildSortOptions(
                AudioCodecPreference::auto_, ContainerFormatPreference::mp4, request.fpsPreference, height,
                VideoCodecPreference::auto_, preferKeptVp9);
        }
    }
    // Has to wait until the selector is final, as the branches above assign out.format anew and
    // would lose the fallback.
    out.format = appendLiveSingleFileFallback(out.format, request.videoInfo, quality, height);
    out.chaptersJson = chaptersJsonOf(request.videoInfo);
    out.url = request.videoInfo.downloadTargetUrl();
    // Set only when the download target differs from the video's own URL, so an empty sourceUrl
    // means they are the same.
    if (request.videoInfo.url != out.url) {
        out.sourceUrl = request.videoInfo.url;
    }
    return out;
}

// Accepts five formats after trimming and lower-casing, so " MP3 " becomes "mp3". Anything else,
// "ogg" included, gives no value.
std::optional<QString> normalizeAudioOutputFormat(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const QString value = text->trimmed().toLower();
    static const QStringList known{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("opus"),
                                   QStringLiteral("wav"), QStringLiteral("flac")};
    return known.contains(value) ? std::optional<QString>(value) : std::nullopt;
}

// Maps the source codec to an output format, and gives no value for a quality that is not
// audio-only or has no known codec.
std::optional<QString> inferRawAudioFormat(const Quality& quality) {
    if (!quality.isAudioOnly || !quality.acodec) {
        return std::nullopt;
    }
    const QString codec = quality.acodec->toLower();
    if (codec.isEmpty() || codec == QStringLiteral("none")) {
        return std::nullopt;
    }
    if (codec.startsWith(QStringLiteral("opus"))) {
        return QStringLiteral("opus");
    }
    // Prefix tests are needed because codec strings carry a profile suffix, as in "mp4a.40.2",
    // which gives m4a.
    if (codec.startsWith(QStringLiteral("mp4a")) || codec.startsWith(QStringLiteral("aac")) ||
        codec.startsWith(QStringLiteral("alac"))) {
        return QStringLiteral("m4a");
    }
    if (codec.startsWith(QStringLiteral("mp3"))) {
        return QStringLiteral("mp3");
    }
    if (codec.startsWith(QStringLiteral("flac"))) {
        return QStringLiteral("flac");
    }
    if (codec.contains(QStringLiteral("vorbis"))) {
        return QStringLiteral("ogg");
    }
    if (codec.startsWith(QStringLiteral("wav")) || codec.startsWith(QStringLiteral("pcm"))) {
        return QStringLiteral("wav");
    }
    return std::nullopt;
}

// Audio with a positive bitrate and a recognised format gets a label such as "MP3 · 192kbps". A
// zero or missing bitrate, or an inferred "ogg", falls back to the quality's own text.
QString outputQualityLabel(std::optional<int> audioBitrateKbps, const std::optional<QString>& audioFormat,
                           const Quality& quality) {
    if (quality.mediaType == MediaType::audio && audioBitrateKbps && *audioBitrateKbps > 0) {
        if (const auto format = normalizeAudioOutputFormat(audioFormat)) {
            return format->toUpper() + QStringLiteral(" · ") + QString::number(*audioBitrateKbps) +
                   QStringLiteral("kbps");
        }
    }
    return quality.qualityText;
}

// Leaves audio and videos that are not live untouched. For live video the fallback goes behind
// "/", so yt-dlp reaches it only when the planned selector matches nothing.
std::optional<QString> appendLiveSingleFileFallback(const std::optional<QString>& format,
                                                    const VideoInfo& videoInfo, const Quality& quality,
                                                    std::optional<int> height) {
    if (!videoInfo.isLiveStream() || quality.mediaType == MediaType::audio) {
        return format;
    }
    const QString fallback = ResolutionFilterUtils::joinSingleFileVariants(height, kLiveFallback);
    // Without a selector the fallback stands alone, since a leading "/" would leave an empty first
    // alternative.
    if (!format || format->isEmpty()) {
        return fallback;
    }
    return *format + QLatin1Char('/') + fallback;
}

// Gives no value, rather than an empty array, when there are no chapters. Otherwise it writes a
// JSON array of title, startTime and endTime, with the times copied unconverted.
std::optional<QString> chaptersJsonOf(const VideoInfo& videoInfo) {
    if (!videoInfo.hasChapters()) {
        return std::nullopt;
    }
    Json chapters = Json::array();
    for (const auto& chapter : videoInfo.chapters) {
        Json entry = Json::object();
        // toStdString() writes UTF-8 and fromStdString() below reads it back, so titles with
        // non-ASCII letters survive.
        entry["title"] = chapter.title.toStdString();
        entry["startTime"] = chapter.startTime;
        entry["endTime"] = chapter.endTime;
        chapters.push_back(std::move(entry));
    }
    return QString::fromStdString(chapters.dump());
}

} // namespace korvel::YtdlpFormatPlanning
