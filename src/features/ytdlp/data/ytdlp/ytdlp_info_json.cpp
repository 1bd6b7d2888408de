/*
 * Maps yt-dlp's info JSON onto YtDlpVideoInfo field by field. The number helpers turn implausible
 * values into absent ones, and the readers for formats, subtitles and chapters build the nested
 * lists. Only a top-level value that is not an object is an error; a bad field or list entry costs
 * no more than itself.
 */
#include "features/ytdlp/data/ytdlp/ytdlp_info_json.h"

#include "core/utils/json_fields.h"
#include "features/download_model/domain/entities/domain_errors.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korvel {

namespace {

// Reals count truncated; values beyond 2^53 are not plausible here.
std::optional<qint64> plausible(std::optional<qint64> number) {
    return number && std::abs(*number) <= qint64(9e15) ? number : std::nullopt;
}

// Zero, negative and too large numbers become absent instead of being cast, so a height of 0 reads
// as unknown.
std::optional<int> positiveInt(std::optional<qint64> number) {
    if (!number || *number < 1 || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<qint64> positive(std::optional<qint64> number)
{
    return number && *number >= 1 ? number : std::nullopt;
}

// The id and extension become empty strings when missing, so a format is kept even without them.
YtDlpFormat readFormat(const Json& json)
{
    YtDlpFormat format;
    format.formatId = JsonLenient::optionalText(json, "format_id").value_or(QString());
    format.ext = JsonLenient::optionalText(json, "ext").value_or(QString());
    format.height = positiveInt(plausible(JsonLenient::optionalWholeNumber(json, "height")));
    format.width = positiveInt(plausible(JsonLenient::optionalWholeNumber(json, "width")));
    format.resolution = JsonLenient::optionalText(json, "resolution");
    format.fileSize = positive(plausible(JsonLenient::optionalWholeNumber(json, "filesize")));
    // The approximate size is used only when the exact one is missing or not positive: filesize 0
    // with filesize_approx 5000 gives 5000.
    if (!format.fileSize)
        format.fileSize = positive(plausible(JsonLenient::optionalWholeNumber(json, "filesize_approx")));
    format.vcodec = JsonLenient::optionalText(json, "vcodec");
    format.acodec = JsonLenient::optionalText(json, "acodec");
    format.fps = JsonLenient::optionalNumber(json, "fps");
    format.tbr = JsonLenient::optionalNumber(json, "tbr");
    format.formatNote = JsonLenient::optionalText(json, "format_note");
    // A blank language counts as none, so callers need not tell "" from absent.
    if (const auto language = JsonLenient::optionalText(json, "language");
        language && !language->trimmed().isEmpty())
        format.language = language->trimmed();
    format.abr = JsonLenient::optionalNumber(json, "abr");
    // Negative preferences are valid and kept, for instance -1, so only the magnitude is checked
    // before the cast to int.
    if (const auto preference = plausible(JsonLenient::optionalWholeNumber(json, "language_preference"));
        preference && std::abs(*preference) <= std::numeric_limits<int>::max())
        format.languagePreference = static_cast<int>(*preference);
    return format;
}

// yt-dlp keeps subtitles as an object of language code to a list of files.
QList<YtDlpSubtitleInfo> readSubtitles(const Json& object, const char* key)
{
    QList<YtDlpSubtitleInfo> tracks;
    const Json* value = JsonLenient::optionalObject(object, key);
    if (!value)
        return tracks;
    for (const auto& [code, files] : value->items()) {
        // The language code alone makes a track. The name comes from the first file, so a code
        // with an empty list still yields a track without a name.
        YtDlpSubtitleInfo track{QString::fromStdString(code), std::nullopt};
        if (files.is_array() && !files.empty() && files.front().is_object())
            track.name = JsonLenient::optionalText(files.front(), "name");
        tracks.append(track);
    }
    return tracks;
}

QList<YtDlpChapterInfo> readChapters(const Json& object)
{
    QList<YtDlpChapterInfo> chapters;
    const Json* value = JsonLenient::optionalArray(object, "chapters");
    if (!value)
        return chapters;
    for (const Json& chapter : *value) {
        // Entries that are not objects are skipped, while an object with missing fields stays as a
        // chapter with an empty title or a time of 0.
        if (!chapter.is_object())
            continue;
        chapters.append({JsonLenient::optionalText(chapter, "title").value_or(QString()),
                         JsonLenient::optionalNumber(chapter, "start_time").value_or(0.0),
                         JsonLenient::optionalNumber(chapter, "end_time").value_or(0.0)});
    }
    return chapters;
}

} // namespace

YtDlpVideoInfo parseYtDlpInfoJson(const Json& json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("yt-dlp info is not an object"));
    YtDlpVideoInfo info;
    info.id = JsonLenient::optionalText(json, "id").value_or(QString());
    info.title = JsonLenient::optionalText(json, "title").value_or(QString());
    info.description = JsonLenient::optionalText(json, "description");
    info.uploader = JsonLenient::optionalText(json, "uploader");
    // The channel's name stands in for a missing uploader; the uploader's id below falls back to
    // the channel's id in the same way.
    if (!info.uploader)
        info.uploader = JsonLenient::optionalText(json, "channel");
    // Zero is kept here, unlike for sizes, and a negative length is dropped. A length beyond int's
    // range is capped at its maximum, not wrapped.
    if (const auto duration = plausible(JsonLenient::optionalWholeNumber(json, "duration"));
        duration && *duration >= 0)
        info.duration = static_cast<int>(std::min<qint64>(*duration, std::numeric_limits<int>::max()));
    info.viewCount = plausible(JsonLenient::optionalWholeNumber(json, "view_count"));
    info.uploaderId = JsonLenient::optionalText(json, "uploader_id");
    if (!info.uploaderId)
        info.uploaderId = JsonLenient::optionalText(json, "channel_id");
    info.uploadDate = uploadDateFromText(JsonLenient::optionalText(json, "upload_date"));
    info.thumbnail = JsonLenient::optionalText(json, "thumbnail");
    info.webpageUrl = JsonLenient::optionalText(json, "webpage_url");
    // The platform is derived from the extractor's name, with its key as the substitute when the
    // name is absent.
    auto extractor = JsonLenient::optionalText(json, "extractor");
    if (!extractor)
        extractor = JsonLenient::optionalText(json, "extractor_key");
    info.platform = platformFromExtractor(extractor);
    if (const Json* formats = JsonLenient::optionalArray(json, "formats")) {
        // Reserves for every entry, an upper bound, since entries that are not objects are left
        // out.
        info.formats.reserve(static_cast<qsizetype>(formats->size()));
        for (const Json& format : *formats) {
            if (format.is_object())
                info.formats.append(readFormat(format));
        }
    }
    info.subtitles = readSubtitles(json, "subtitles");
    info.automaticCaptions = readSubtitles(json, "automatic_captions");
    info.chapters = readChapters(json);
    info.isLive = JsonLenient::optionalBool(json, "is_live").value_or(false);
    info.liveStatus = JsonLenient::optionalText(json, "live_status");
    // The timestamp is in seconds. The 9e15 bound of plausible() makes at most 9e18 milliseconds,
    // which still fits a qint64 (about 9.22e18).
    if (const auto release = plausible(JsonLenient::optionalWholeNumber(json, "release_timestamp")))
        info.releaseTimestamp = QDateTime::fromSecsSinceEpoch(*release, Qt::UTC);
    info.availability = JsonLenient::optionalText(json, "availability");
    return info;
}

} // namespace korvel
