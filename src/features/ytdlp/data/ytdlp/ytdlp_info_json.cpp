#include "features/ytdlp/data/ytdlp/ytdlp_info_json.h"

#include "features/download_model/domain/entities/domain_errors.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korvel {

namespace {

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
    if (!number || std::fabs(*number) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(*number);
}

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

YtDlpFormat readFormat(const Json& json)
{
    YtDlpFormat format;
    format.formatId = text(json, "format_id").value_or(QString());
    format.ext = text(json, "ext").value_or(QString());
    format.height = positiveInt(json, "height");
    format.width = positiveInt(json, "width");
    format.resolution = text(json, "resolution");
    format.fileSize = positive(integer(json, "filesize"));
    if (!format.fileSize)
        format.fileSize = positive(integer(json, "filesize_approx"));
    format.vcodec = text(json, "vcodec");
    format.acodec = text(json, "acodec");
    format.fps = real(json, "fps");
    format.tbr = real(json, "tbr");
    format.formatNote = text(json, "format_note");
    if (const auto language = text(json, "language"); language && !language->trimmed().isEmpty())
        format.language = language->trimmed();
    format.abr = real(json, "abr");
    if (const auto preference = integer(json, "language_preference");
        preference && std::abs(*preference) <= std::numeric_limits<int>::max())
        format.languagePreference = static_cast<int>(*preference);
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
        chapters.append({text(chapter, "title").value_or(QString()), real(chapter, "start_time").value_or(0.0),
                         real(chapter, "end_time").value_or(0.0)});
    }
    return chapters;
}

} // namespace

YtDlpVideoInfo parseYtDlpInfoJson(const Json& json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("yt-dlp info is not an object"));
    YtDlpVideoInfo info;
    info.id = text(json, "id").value_or(QString());
    info.title = text(json, "title").value_or(QString());
    info.description = text(json, "description");
    info.uploader = text(json, "uploader");
    if (!info.uploader)
        info.uploader = text(json, "channel");
    if (const auto duration = integer(json, "duration"); duration && *duration >= 0)
        info.duration = static_cast<int>(std::min<qint64>(*duration, std::numeric_limits<int>::max()));
    info.viewCount = integer(json, "view_count");
    info.uploaderId = text(json, "uploader_id");
    if (!info.uploaderId)
        info.uploaderId = text(json, "channel_id");
    info.uploadDate = uploadDateFromText(text(json, "upload_date"));
    info.thumbnail = text(json, "thumbnail");
    info.webpageUrl = text(json, "webpage_url");
    auto extractor = text(json, "extractor");
    if (!extractor)
        extractor = text(json, "extractor_key");
    info.platform = platformFromExtractor(extractor);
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
    info.isLive = field(json, "is_live") && json.at("is_live").is_boolean() && json.at("is_live").get<bool>();
    info.liveStatus = text(json, "live_status");
    if (const auto release = integer(json, "release_timestamp"))
        info.releaseTimestamp = QDateTime::fromSecsSinceEpoch(*release, Qt::UTC);
    info.availability = text(json, "availability");
    return info;
}

} // namespace korvel
