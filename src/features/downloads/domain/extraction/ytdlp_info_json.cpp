/*
 * Builds the domain's video info from the JSON object yt-dlp prints. Apart from a top level that
 * is not an object, which throws, it is lenient: the helpers turn a missing, null or wrongly typed
 * field into none, an empty text or an empty list, so odd metadata costs only that field. Number
 * readers build on one another, from real through integer to positiveInt, each adding a limit.
 * parseYtDlpInfoJson reads the plain fields itself and leaves formats, subtitles, chapters and the
 * date to their own readers.
 */
#include "features/downloads/domain/extraction/ytdlp_info_json.h"

#include "features/downloads/domain/entities/domain_errors.h"

#include <cmath>
#include <limits>

namespace korvel::ports {

namespace {

// The result points into object and must not outlive it.
const Json* field(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> text(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string&>());
}

// NaN and infinity are dropped here, which the integer readers rely on before they cast.
std::optional<double> real(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// Whole numbers, reals truncated; values beyond 2^53 are not plausible here.
std::optional<qint64> integer(const Json& object, const char* key)
{
    const auto number = real(object, key);
    // The limit is checked before the cast because converting a double outside the range of qint64
    // is undefined. 12.9 becomes 12, and 1e16 becomes none.
    if (!number || std::fabs(*number) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(*number);
}

// Truncation comes first, so 1080.7 gives 1080 while 0.9 becomes 0 and is then rejected.
std::optional<int> positiveInt(const Json& object, const char* key)
{
    const auto number = integer(object, key);
    if (!number || *number < 1 || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<qint64> positive(std::optional<qint64> number)
{
    return number && *number >= 1 ? number : std::nullopt;
}

// A format without an id or extension is still returned, with empty text in their place, so
// callers must expect empty ids.
YtDlpFormat readFormat(const Json& json)
{
    YtDlpFormat format;
    format.formatId = text(json, "format_id").value_or(QString());
    format.ext = text(json, "ext").value_or(QString());
    format.height = positiveInt(json, "height");
    format.width = positiveInt(json, "width");
    format.filesize = positive(integer(json, "filesize"));
    // The estimate is used only when the exact size is missing, unreadable or below 1; with
    // filesize 0 and filesize_approx 5000 the result is 5000.
    if (!format.filesize)
        format.filesize = positive(integer(json, "filesize_approx"));
    format.vcodec = text(json, "vcodec");
    format.acodec = text(json, "acodec");
    format.fps = real(json, "fps");
    format.tbr = real(json, "tbr");
    format.formatNote = text(json, "format_note");
    // A language of blanks counts as none, and " en " is stored as "en".
    if (const auto language = text(json, "language"); language && !language->trimmed().isEmpty())
        format.language = language->trimmed();
    format.abr = real(json, "abr");
    format.languagePreference = integer(json, "language_preference");
    return format;
}

// yt-dlp keeps subtitles as an object of language code to a list of files.
QList<YtDlpSubtitleInfo> readSubtitles(const Json& object, const char* key)
{
    QList<YtDlpSubtitleInfo> tracks;
    const Json* value = field(object, key);
    if (!value || !value->is_object())
        return tracks;
    for (const auto& [code, files] : value->items()) {
        YtDlpSubtitleInfo track{QString::fromStdString(code), std::nullopt};
        // The track's name comes from the first file alone; a language whose list is empty or
        // malformed is still added, without a name.
        if (files.is_array() && !files.empty() && files.front().is_object())
            track.name = text(files.front(), "name");
        tracks.append(track);
    }
    return tracks;
}

QList<YtDlpChapterInfo> readChapters(const Json& object)
{
    QList<YtDlpChapterInfo> chapters;
    const Json* value = field(object, "chapters");
    if (!value || !value->is_array())
        return chapters;
    for (const Json& chapter : *value) {
        if (!chapter.is_object())
            continue;
        // A missing or non-numeric time becomes 0.0, so an end of 0.0 may mean unknown, and the
        // chapter's end can lie before its start.
        chapters.append({text(chapter, "title").value_or(QString()), real(chapter, "start_time").value_or(0.0),
                         real(chapter, "end_time").value_or(0.0)});
    }
    return chapters;
}

std::optional<QDate> readUploadDate(const Json& object)
{
    const auto value = text(object, "upload_date");
    if (!value)
        return std::nullopt;
    // The text must be eight digits forming a real day: "20240131" is accepted, "20240231" is not.
    const QDate date = QDate::fromString(*value, QStringLiteral("yyyyMMdd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

YtDlpVideoInfo parseYtDlpInfoJson(const Json& json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("yt-dlp info is not an object"));
    YtDlpVideoInfo info;
    info.title = text(json, "title").value_or(QString());
    info.description = text(json, "description");
    info.uploader = text(json, "uploader");
    // The channel also steps in when uploader is present but is not a text; an empty uploader text
    // is kept as it is.
    if (!info.uploader)
        info.uploader = text(json, "channel");
    // Zero and negative numbers pass through integer() unchanged, unlike the sizes of a format.
    info.durationSeconds = integer(json, "duration");
    info.viewCount = integer(json, "view_count");
    info.uploadDate = readUploadDate(json);
    info.thumbnail = text(json, "thumbnail");
    auto extractor = text(json, "extractor");
    if (!extractor)
        extractor = text(json, "extractor_key");
    info.platform = YtDlpVideoInfo::platformFromExtractor(extractor);
    // Anything but an array leaves the list empty, and entries that are not objects are skipped
    // without affecting their neighbours.
    if (const Json* formats = field(json, "formats"); formats && formats->is_array()) {
        info.formats.reserve(static_cast<qsizetype>(formats->size()));
        for (const Json& format : *formats) {
            if (format.is_object())
                info.formats.append(readFormat(format));
        }
    }
    info.subtitles = readSubtitles(json, "subtitles");
    info.automaticCaptions = readSubtitles(json, "automatic_captions");
    info.chapters = readChapters(json);
    // field() runs first because at() throws on a missing key; only a JSON true counts, so the
    // text "true" or the number 1 gives false.
    info.isLive = field(json, "is_live") && json.at("is_live").is_boolean() && json.at("is_live").get<bool>();
    info.liveStatus = text(json, "live_status");
    info.releaseTimestamp = integer(json, "release_timestamp");
    info.availability = text(json, "availability");
    return info;
}

} // namespace korvel::ports
