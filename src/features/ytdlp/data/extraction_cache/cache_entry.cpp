/*
 * Turns a cached extraction into JSON and back. Writing is plain: absent optionals become null.
 * Reading goes through small typed helpers that treat a missing member and a null one alike, and
 * throw FormatError when a member has the wrong type, which rejects the whole entry. A few members
 * are read more leniently, such as dates, the receipt and the title. After the video info has been
 * filled in, refuseStale() also rejects entries whose content is known to be outdated, so a caller
 * of fromJson() must expect an exception.
 */
#include "features/ytdlp/data/extraction_cache/cache_entry.h"

#include "core/config/build_constants.h"
#include "features/download_model/domain/entities/domain_errors.h"

#include <QUrl>

namespace korvel {

namespace {

// The resolver service whose cover links expire quickly.
const QString kTikwmHost = QString::fromLatin1(build::kTikwmHost);

// Null is written instead of leaving the member out; field() reads both as absent, so the optional
// survives the round trip.
Json text(const std::optional<QString>& value) { return value ? Json(toStdString(*value)) : Json(nullptr); }

// The pointer refers into the object and is valid only while that object lives unchanged. On a
// value that is not an object find() yields end(), so the result is nullptr.
const Json* field(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Being noreturn lets the readers below end with this call without a return value.
[[noreturn]] void wrongType(const char* key)
{
    throw FormatError(QStringLiteral("Cache entry member \"%1\" has the wrong type").arg(QLatin1String(key)));
}

// Absent gives nullopt, while a number or list in its place throws.
std::optional<QString> optText(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key);
    return toQString(value->get<std::string>());
}

// The fallback stands in for an absent member only; a stored empty string is returned as it is.
QString textOr(const Json& object, const char* key, const QString& fallback = {})
{
    return optText(object, key).value_or(fallback);
}

std::optional<qint64> optInteger(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value)
        return std::nullopt;
    // A JSON number written with a fraction is refused even when it is whole: 12 is read, 12.0
    // throws.
    if (value->is_number_integer())
        return value->get<qint64>();
    wrongType(key);
}

std::optional<double> optReal(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value)
        return std::nullopt;
    // Integers pass too, so a frame rate stored as 30 comes back as 30.0.
    if (!value->is_number())
        wrongType(key);
    return value->get<double>();
}

std::optional<bool> optBool(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongType(key);
    return value->get<bool>();
}

// Absent lists read as empty, so callers can loop without a check.
const Json& list(const Json& object, const char* key)
{
    // Static because the function returns a reference, which must not point at a local.
    static const Json empty = Json::array();
    const Json* value = field(object, key);
    if (!value)
        return empty;
    if (!value->is_array())
        wrongType(key);
    return *value;
}

// Guards list elements before their members are read. Without it a stray number or string would
// pass for an object with no members and become an entry of defaults.
const Json& objectIn(const Json& value, const char* what)
{
    if (!value.is_object())
        wrongType(what);
    return value;
}

// ISO 8601 read leniently; none when it does not parse.
std::optional<QDateTime> lenientDate(const Json& object, const char* key)
{
    // Only text that fails to parse is forgiven. A member that is not a string still throws in
    // optText().
    const auto value = optText(object, key);
    if (!value)
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(*value, Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

Instant requiredTime(const Json& object, const char* key)
{
    // An absent time becomes an empty string, which fails to parse and ends in the same error as a
    // malformed one.
    const QString value = optText(object, key).value_or(QString());
    // Qt reads milliseconds only; three further digits carry the microseconds.
    const int dot = value.indexOf(QLatin1Char('.'));
    // At least six characters must follow the dot: three for the milliseconds and three more for
    // the microseconds.
    const bool hasMicros = dot >= 0 && value.size() >= dot + 7 && value.mid(dot + 4, 3).toInt() >= 0;
    // Cuts the microsecond digits out and keeps what follows them. For a time ending in ".123456Z"
    // Qt is given ".123Z", and 456 microseconds are added to the parsed instant below.
    const QDateTime parsed = QDateTime::fromString(hasMicros ? value.left(dot + 4) + value.mid(dot + 7) : value,
                                                   Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw FormatError(QStringLiteral("Cache entry member \"%1\" is not a time").arg(QLatin1String(key)));
    Instant instant = fromDateTime(parsed);
    if (hasMicros)
        instant += Microseconds(value.mid(dot + 4, 3).toInt());
    return instant;
}

// The member names must match those in qualityFrom(), since a renamed one would silently read back
// as its default.
Json qualityJson(const Quality& q)
{
    Json json = Json::object();
    json["qualityText"] = toStdString(q.qualityText);
    json["size"] = toStdString(q.size);
    json["encryptedUrl"] = toStdString(q.encryptedUrl);
    json["mediaType"] = toStdString(toString(q.mediaType));
    json["isYouTube"] = q.isYouTube ? Json(*q.isYouTube) : Json(nullptr);
    json["conversionKey"] = text(q.conversionKey);
    json["vcodec"] = text(q.vcodec);
    json["acodec"] = text(q.acodec);
    json["fps"] = q.fps ? Json(*q.fps) : Json(nullptr);
    json["isVideoOnly"] = q.isVideoOnly;
    json["isAudioOnly"] = q.isAudioOnly;
    json["tbr"] = q.tbr ? Json(*q.tbr) : Json(nullptr);
    json["filesizeBytes"] = q.filesizeBytes ? Json(*q.filesizeBytes) : Json(nullptr);
    return json;
}

// An absent type counts as video, for qualities and gallery items alike.
MediaType mediaTypeOf(const Json& object)
{
    return mediaTypeFromString(textOr(object, "mediaType", QStringLiteral("video")));
}

// Absent text becomes an empty string and absent flags become false, while isYouTube stays
// optional and so keeps "not known" apart from "no".
Quality qualityFrom(const Json& json)
{
    objectIn(json, "qualities");
    Quality q;
    q.qualityText = textOr(json, "qualityText");
    q.size = textOr(json, "size");
    q.encryptedUrl = textOr(json, "encryptedUrl");
    q.mediaType = mediaTypeOf(json);
    q.isYouTube = optBool(json, "isYouTube");
    q.conversionKey = optText(json, "conversionKey");
    q.vcodec = optText(json, "vcodec");
    q.acodec = optText(json, "acodec");
    q.fps = optReal(json, "fps");
    q.isVideoOnly = optBool(json, "isVideoOnly").value_or(false);
    q.isAudioOnly = optBool(json, "isAudioOnly").value_or(false);
    q.tbr = optReal(json, "tbr");
    q.filesizeBytes = optInteger(json, "filesizeBytes");
    return q;
}

Json subtitlesJson(const QList<SubtitleTrackInfo>& tracks)
{
    Json json = Json::array();
    for (const auto& track : tracks) {
        json.push_back({{"lang", toStdString(track.lang)},
                        {"langName", toStdString(track.langName)},
                        {"isAutoGenerated", track.isAutoGenerated}});
    }
    return json;
}

// The automatic argument fills in for tracks stored without the flag, and a stored flag wins over
// it.
QList<SubtitleTrackInfo> subtitlesFrom(const Json& object, const char* key, bool automatic)
{
    QList<SubtitleTrackInfo> tracks;
    for (const Json& track : list(object, key)) {
        objectIn(track, key);
        tracks.append({textOr(track, "lang"), textOr(track, "langName"),
                       optBool(track, "isAutoGenerated").value_or(automatic)});
    }
    return tracks;
}

Json receiptJson(const std::shared_ptr<const YouTubeExtractionReceipt>& receipt)
{
    if (!receipt)
        return nullptr;
    return receipt->toJson();
}

// A receipt is an optional extra: one that is absent, not an object or refused by tryFromJson()
// gives nullptr, and the rest of the entry is still used.
std::shared_ptr<const YouTubeExtractionReceipt> receiptFrom(const Json& object)
{
    const Json* value = field(object, "youtubeExtractionReceipt");
    if (!value || !value->is_object())
        return nullptr;
    std::optional<YouTubeExtractionReceipt> receipt = YouTubeExtractionReceipt::tryFromJson(*value);
    if (!receipt)
        return nullptr;
    return std::make_shared<const YouTubeExtractionReceipt>(std::move(*receipt));
}

Json videoInfoJson(const VideoInfo& info)
{
    Json json = Json::object();
    // Stamps the version refuseStale() looks at, so an entry written now skips the checks for
    // older metadata.
    json["metadataSchemaVersion"] = CacheEntry::kMetadataSchemaVersion;
    json["url"] = toStdString(info.url);
    json["resolvedMediaUrl"] = text(info.resolvedMediaUrl);
    json["title"] = toStdString(info.title);
    json["description"] = text(info.description);
    json["thumbnail"] = text(info.thumbnail);
    json["duration"] = info.duration ? Json(info.duration->count()) : Json(nullptr);
    // A missing platform is stored as "unknown", so it reads back as that text and not as an
    // absent value.
    json["platform"] = toStdString(info.platform.value_or(QStringLiteral("unknown")));
    json["uploader"] = text(info.uploader);
    json["viewCount"] = info.viewCount ? Json(*info.viewCount) : Json(nullptr);
    json["uploadDate"] = info.uploadDate ? Json(toStdString(info.uploadDate->toString(Qt::ISODateWithMs))) : Json(nullptr);
    json["extractor"] = text(info.extractor);
    json["downloadMethod"] = toStdString(info.downloadMethod);
    json["author"] = info.author ? Json{{"username", toStdString(info.author->username)},
                                        {"fullName", text(info.author->fullName)},
                                        {"avatar", text(info.author->avatar)}}
                                 : Json(nullptr);
    Json qualities = Json::array();
    for (const auto& quality : info.availableQualities)
        qualities.push_back(qualityJson(quality));
    json["qualities"] = std::move(qualities);
    // Keeps no gallery apart from an empty one: the first is written as null, the second as an
    // empty array, and the reader restores the same difference.
    if (info.galleryItems) {
        Json items = Json::array();
        for (const auto& item : *info.galleryItems) {
            Json resources = Json::array();
            for (const auto& resource : item.resources)
                resources.push_back({{"resolution", text(resource.resolution)},
                                     {"encryptedUrl", toStdString(resource.encryptedUrl)}});
            items.push_back({{"id", text(item.id)},
                             {"mediaType", toStdString(toString(item.mediaType))},
                             {"thumbnail", text(item.thumbnail)},
                             {"label", text(item.label)},
                             {"resources", std::move(resources)}});
        }
        json["galleryItems"] = std::move(items);
    } else {
        json["galleryItems"] = nullptr;
    }
    Json chapters = Json::array();
    for (const auto& chapter : info.chapters)
        chapters.push_back({{"title", toStdString(chapter.title)}, {"startTime", chapter.startTime}, {"endTime", chapter.endTime}});
    json["chapters"] = std::move(chapters);
    json["isLive"] = info.isLive;
    json["liveStatus"] = text(info.liveStatus);
    json["releaseTimestamp"] =
        info.releaseTimestamp ? Json(toStdString(info.releaseTimestamp->toString(Qt::ISODateWithMs))) : Json(nullptr);
    json["availability"] = text(info.availability);
    json["youtubeExtractionReceipt"] = receiptJson(info.youtubeExtractionReceipt);
    Json tracks = Json::array();
    for (const auto& track : info.availableAudioTracks)
        tracks.push_back({{"code", toStdString(track.code)},
                          {"isOriginal", track.isOriginal},
                          {"bestAbr", track.bestAbr ? Json(*track.bestAbr) : Json(nullptr)}});
    json["availableAudioTracks"] = std::move(tracks);
    json["availableSubtitles"] = subtitlesJson(info.availableSubtitles);
    json["availableAutoSubtitles"] = subtitlesJson(info.availableAutoSubtitles);
    return json;
}

// Throws for entries that parse well but should be extracted again. It looks at the raw JSON as
// well as at info, because the reader's defaults hide whether a member was really stored.
void refuseStale(const Json& json, const VideoInfo& info, qint64 version)
{
    // Checked for any version, since a cover link can expire however new the entry's format is.
    // Both the host and the start of the path must match, so other images from that host pass.
    if (info.thumbnail) {
        const QUrl thumbnail(info.thumbnail->trimmed());
        if (thumbnail.host() == kTikwmHost && thumbnail.path().startsWith(QStringLiteral("/video/cover/")))
            throw FormatError(QStringLiteral("Stale TikWM cover thumbnail cache"));
    }
    // The checks below concern older metadata only. An entry without a version counts as 0 here.
    if (version >= CacheEntry::kMetadataSchemaVersion)
        return;
    // Collects over the whole list whether some quality has a gallery locator, some is a video and
    // some is an image; the three may come from different qualities.
    bool galleryLocator = false, video = false, image = false;
    for (const Json& quality : list(json, "qualities")) {
        const Json* locator = quality.is_object() ? field(quality, "encryptedUrl") : nullptr;
        // rfind() with position 0 tests for the prefix alone and does not search the rest of the
        // string.
        galleryLocator |= locator && locator->is_string() && locator->get<std::string>().rfind("gallerydl:", 0) == 0;
        // A quality stored without a type sets neither flag, although qualityFrom() reads it as
        // video.
        const Json* type = quality.is_object() ? field(quality, "mediaType") : nullptr;
        video |= type && *type == "video";
        image |= type && *type == "image";
    }
    static const QStringList genericTitles{"download", "image", "media", "post", "untitled", "video"};
    // Refuses a gallery video whose title says nothing. " Video " with one gallery locator of type
    // video is trimmed and lowered to "video" and throws; the same entry with an image quality
    // added, or with a real title, passes this check.
    if (galleryLocator && video && !image && genericTitles.contains(info.title.trimmed().toLower()))
        throw FormatError(QStringLiteral("Legacy gallery video metadata is incomplete"));
    // The empty string is listed so that an entry with neither extractor nor platform counts as
    // generic.
    static const QStringList genericExtractors{"", "generic", "html5", "unknown"};
    // The platform stands in only when the extractor is absent. With no extractor and platform
    // "YouTube" the result is "youtube", which passes; an extractor stored as "" stays empty and
    // is refused if the method is ytdlp.
    const QString extractor = textOr(json, "extractor", textOr(json, "platform")).trimmed().toLower();
    if (info.downloadMethod == QStringLiteral("ytdlp") && genericExtractors.contains(extractor))
        throw FormatError(QStringLiteral("Legacy generic yt-dlp metadata needs structured re-extraction"));
}

// Fills the info member by member and checks its age at the end. An exception on the way abandons
// the partly filled info, so callers never see half an entry.
VideoInfo videoInfoFrom(const Json& json)
{
    objectIn(json, "videoInfo");
    VideoInfo info;
    const qint64 version = optInteger(json, "metadataSchemaVersion").value_or(0);
    info.url = textOr(json, "url");
    info.resolvedMediaUrl = optText(json, "resolvedMediaUrl");
    // A title that is not a string is kept as its JSON text, so the number 123 becomes "123" where
    // other text members would throw.
    if (const Json* title = field(json, "title"))
        info.title = title->is_string() ? toQString(title->get<std::string>()) : toQString(title->dump());
    info.description = optText(json, "description");
    info.thumbnail = optText(json, "thumbnail");
    // The stored number is taken as whole seconds.
    if (const auto seconds = optInteger(json, "duration"))
        info.duration = std::chrono::seconds(*seconds);
    info.platform = textOr(json, "platform", QStringLiteral("unknown"));
    info.uploader = optText(json, "uploader");
    info.viewCount = optInteger(json, "viewCount");
    info.uploadDate = lenientDate(json, "uploadDate");
    info.extractor = optText(json, "extractor");
    info.downloadMethod = textOr(json, "downloadMethod", QStringLiteral("unknown"));
    if (const Json* author = field(json, "author")) {
        // An author that is present must be an object, though its name may be missing and is then
        // empty.
        objectIn(*author, "author");
        info.author = Author{textOr(*author, "username"), optText(*author, "fullName"), optText(*author, "avatar")};
    }
    for (const Json& quality : list(json, "qualities"))
        info.availableQualities.append(qualityFrom(quality));
    // list() would turn null into an empty array, so the test comes first to leave galleryItems
    // unset when nothing was stored.
    if (field(json, "galleryItems")) {
        QList<GalleryItem> items;
        for (const Json& item : list(json, "galleryItems")) {
            objectIn(item, "galleryItems");
            GalleryItem galleryItem;
            galleryItem.id = optText(item, "id");
            galleryItem.mediaType = mediaTypeOf(item);
            galleryItem.thumbnail = optText(item, "thumbnail");
            galleryItem.label = optText(item, "label");
            for (const Json& resource : list(item, "resources")) {
                objectIn(resource, "resources");
                galleryItem.resources.append({optText(resource, "resolution"), textOr(resource, "encryptedUrl")});
            }
            items.append(galleryItem);
        }
        info.galleryItems = items;
    }
    for (const Json& chapter : list(json, "chapters")) {
        objectIn(chapter, "chapters");
        // Chapters without times get 0.0 for start and end, and are kept.
        info.chapters.append({textOr(chapter, "title"), optReal(chapter, "startTime").value_or(0.0),
                              optReal(chapter, "endTime").value_or(0.0)});
    }
    info.isLive = optBool(json, "isLive").value_or(false);
    info.liveStatus = optText(json, "liveStatus");
    info.releaseTimestamp = lenientDate(json, "releaseTimestamp");
    info.availability = optText(json, "availability");
    info.youtubeExtractionReceipt = receiptFrom(json);
    for (const Json& track : list(json, "availableAudioTracks")) {
        objectIn(track, "availableAudioTracks");
        AudioTrack audio{textOr(track, "code"), optBool(track, "isOriginal").value_or(false), optReal(track, "bestAbr")};
        // A track is identified by its code, so one without it is dropped and the others are kept.
        if (!audio.code.isEmpty())
            info.availableAudioTracks.append(audio);
    }
    // The last argument is the default for the automatic flag, which follows from the list the
    // track was stored in.
    info.availableSubtitles = subtitlesFrom(json, "availableSubtitles", false);
    info.availableAutoSubtitles = subtitlesFrom(json, "availableAutoSubtitles", true);
    // Has to run last, because it judges the thumbnail, title and download method filled in above.
    refuseStale(json, info, version);
    return info;
}

} // namespace

// Returns a changed copy and leaves this entry as it was; extractedAt and savedAt carry over, so a
// read does not make the extraction look newer.
CacheEntry CacheEntry::copyWithAccess(Instant now) const
{
    CacheEntry copy = *this;
    copy.lastAccessedAt = now;
    return copy;
}

// Writes local time without an offset, which Qt reads back as local time in requiredTime().
QString formatCacheTime(Instant instant)
{
    QString text = toLocalDateTime(instant).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Qt formats down to milliseconds, so the rest is appended by hand, padded to three digits. A
    // fraction of 123456 microseconds gives ".123456", 123007 gives ".123007", and 123000 stays
    // ".123", a form the reader accepts too.
    const auto micros = instant.time_since_epoch().count() % 1000;
    if (micros != 0)
        text += QStringLiteral("%1").arg(std::abs(micros), 3, 10, QLatin1Char('0'));
    return text;
}

Json CacheEntry::toJson() const
{
    Json json = Json::object();
    json["videoInfo"] = videoInfoJson(videoInfo);
    json["extractedAt"] = toStdString(formatCacheTime(extractedAt));
    json["lastAccessedAt"] = toStdString(formatCacheTime(lastAccessedAt));
    json["savedAt"] = toStdString(formatCacheTime(savedAt));
    json["keepAfterDownload"] = keepAfterDownload;
    return json;
}

// The video info and the times for extraction and last access are required, and their absence
// throws. The other two members have defaults.
CacheEntry CacheEntry::fromJson(const Json& json)
{
    objectIn(json, "entry");
    const Json* info = field(json, "videoInfo");
    if (!info)
        throw FormatError(QStringLiteral("Cache entry has no videoInfo"));
    CacheEntry entry;
    entry.videoInfo = videoInfoFrom(*info);
    entry.extractedAt = requiredTime(json, "extractedAt");
    entry.lastAccessedAt = requiredTime(json, "lastAccessedAt");
    // Entries without savedAt take the extraction time. One that is present but malformed still
    // throws, as the fallback covers absence only.
    entry.savedAt = field(json, "savedAt") ? requiredTime(json, "savedAt") : entry.extractedAt;
    const Json* keep = field(json, "keepAfterDownload");
    // Read without optBool(), so a value of another type counts as false and does not reject the
    // entry.
    entry.keepAfterDownload = keep && keep->is_boolean() && keep->get<bool>();
    return entry;
}

} // namespace korvel
