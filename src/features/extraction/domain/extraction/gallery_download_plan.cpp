/*
 * Makes, stores and reads back the plan that lets a gallery download run again. A start request
 * becomes a plan through forNewDownload, toJsonString writes it out, and tryFromJsonString checks
 * each rule before handing a plan back. Writer and reader have to change together, because a value
 * the reader refuses costs the whole plan. The range text ties the parts together: it decides the
 * item count, the image or video limit, the file name and which items of a browser collection are
 * selected.
 */
#include "features/extraction/domain/extraction/gallery_download_plan.h"

#include "core/utils/files/file_utils.h"
#include "core/utils/json_fields.h"
#include "core/utils/url/video_platform.h"
#include "features/download_model/domain/entities/engine_locator.h"
#include "features/download_model/domain/entities/start_download_request.h"
#include "features/extraction/domain/extraction/direct_file_name.h"
#include "features/ytdlp/domain/ytdlp_format_planning.h"

#include <QRegularExpression>
#include <climits>
#include <QUrl>

namespace korvel {

namespace {

constexpr int kMinBrowserItems = 2;
constexpr int kMaxBrowserItems = 96;
// Written beside the output request and also passed to its toJson, so that the reader can hand the
// matching number to fromJson.
constexpr int kOutputSchemaVersion = 6;
const QString kBrowserItemsPrefix = QStringLiteral("browser-items:");

// Bad entries are dropped one by one and never spoil the plan. A missing or empty file name, or an
// item number that does not fit an int, drops the entry; a "published" value that is not a boolean
// just reads as false.
QList<GalleryPublishedOutput> readReceipts(const Json& object) {
    QList<GalleryPublishedOutput> receipts;
    const auto found = object.find("publishedOutputs");
    if (found == object.end() || !found->is_array())
        return receipts;
    for (const Json& element : *found) {
        if (!element.is_object())
            continue;
        const auto file = element.find("file");
        if (file == element.end() || !file->is_string() || file->get_ref<const std::string&>().empty())
            continue;
        GalleryPublishedOutput receipt;
        receipt.file = jsonString(*file);
        const auto item = element.find("item");
        if (item != element.end()) {
            const auto number = JsonFields::integerValue(*item);
            if (!number || *number < INT_MIN || *number > INT_MAX)
                continue;
            receipt.item = int(*number);
        }
        const auto published = element.find("published");
        receipt.published = published != element.end() && published->is_boolean() && published->get<bool>();
        receipts.append(receipt);
    }
    return receipts;
}

bool isVideoContainer(const QString& container) {
    static const QStringList containers{QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("webm"),
                                        QStringLiteral("avi"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                        QStringLiteral("flv")};
    return containers.contains(container);
}

// A version-3 output request serves one TikTok media only.
bool outputRequestFits(const GalleryDownloadPlan& plan, const MediaOutputRequest& request) {
    // The range must start with "tiktok:" and stand for one item that is not an image. An audio
    // request then has to name the plan's own audio format as its container, and a video request
    // needs a plan without any audio format.
    if (plan.expectedItemCount != 1 || !plan.range || !plan.range->startsWith(QStringLiteral("tiktok:")) ||
        plan.imageOnly)
        return false;
    if (request.audioOnly)
        return plan.audioFormat && request.container == *plan.audioFormat;
    return !plan.audioFormat && isVideoContainer(request.container);
}

// Strict about what decides the output, lenient about the rest. A wrong kind, version, file name,
// item count, audio format, bitrate or output request gives no plan, while a bad speed limit,
// receipt or directFile flag is just left at its default.
std::optional<GalleryDownloadPlan> readPlan(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const auto kind = json.find("kind");
    if (kind == json.end() || jsonString(*kind) != QStringLiteral("gallerydl"))
        return std::nullopt;
    const auto versionValue = json.find("version");
    const auto version = versionValue == json.end() ? std::nullopt : JsonFields::integerValue(*versionValue);
    if (!version || *version < 1 || *version > 3)
        return std::nullopt;
    GalleryDownloadPlan plan;
    const auto filename = json.find("outputFilename");
    if (filename == json.end() || !filename->is_string() || jsonString(*filename).trimmed().isEmpty())
        return std::nullopt;
    plan.outputFilename = jsonString(*filename);
    plan.range = JsonFields::optionalText(json, "range");
    const auto expected = json.find("expectedItemCount");
    const auto count = expected == json.end() ? std::nullopt : JsonFields::integerValue(*expected);
    if (!count || *count < 1 || *count > INT_MAX)
        return std::nullopt;
    plan.expectedItemCount = int(*count);
    plan.imageOnly = JsonFields::optionalBool(json, "imageOnly").value_or(false);
    plan.videoOnly = JsonFields::optionalBool(json, "videoOnly").value_or(false);
    if (const auto audio = JsonFields::optionalText(json, "audioFormat")) {
        // A format that cannot be normalised rejects the plan; dropping it would turn an audio
        // download into an ordinary one.
        plan.audioFormat = YtdlpFormatPlanning::normalizeAudioOutputFormat(audio);
        if (!plan.audioFormat)
            return std::nullopt;
    }
    if (const auto bitrate = JsonFields::optionalInteger(json, "audioBitrateKbps")) {
        if (*bitrate <= 0 || *bitrate > INT_MAX)
            return std::nullopt;
        plan.audioBitrateKbps = int(*bitrate);
    }
    // Version 1 made no proxy decision, so a proxyUrl found there is not read. From version 2 on,
    // an empty proxyUrl is itself the recorded choice.
    plan.hasRecordedProxy = *version >= 2;
    if (plan.hasRecordedProxy)
        plan.proxyUrl = JsonFields::optionalText(json, "proxyUrl");
    if (const auto limit = json.find("speedLimitBytes"); limit != json.end()) {
        const auto bytes = JsonFields::integerValue(*limit);
        if (bytes && *bytes >= 1)
            plan.speedLimitBytes = *bytes;
    }
    if (*version == 3) {
        const auto request = json.find("outputRequest");
        // A version 3 plan may lack the request or hold null and is still valid; it is then
        // written back as version 2.
        if (request != json.end() && !request->is_null()) {
            const auto schemaValue = json.find("outputSchemaVersion");
            const auto schema = schemaValue == json.end() ? std::nullopt : JsonFields::integerValue(*schemaValue);
            if (!schema || !request->is_object())
                return std::nullopt;
            plan.outputRequest = MediaOutputRequest::fromJson(*request, int(*schema));
            // Has to come after the range, item count, imageOnly and audioFormat are filled in,
            // because the check compares the request with them.
            if (!outputRequestFits(plan, *plan.outputRequest))
                return std::nullopt;
        }
    }
    plan.publishedOutputs = readReceipts(json);
    const auto direct = json.find("directFile");
    plan.directFile = direct != json.end() && direct->is_boolean() && direct->get<bool>();
    return plan;
}

Json nullOr(const std::optional<QString>& text) {
    return text ? Json(toStdString(*text)) : Json(nullptr);
}

// The last non-empty path segment, at most 20 characters.
QString postIdOf(const QString& url) {
    // Only the path is split, so a query never gets into the id, and empty parts are skipped:
    // "/u/abc/" gives "abc".
    const QUrl parsed(url);
    if (!parsed.isValid())
        return {};
    const QStringList segments = parsed.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return segments.isEmpty() ? QString() : segments.last().left(20);
}

// The linked file of a single item that extraction resolved from its own
// link (it titled the download after that file, and no uploader stands behind it).
std::optional<DirectFileName> linkedFileOf(const StartDownloadRequest& request, const std::optional<QString>& range) {
    static const QRegularExpression itemNumber(QStringLiteral("^[0-9]+$"));
    const VideoInfo& info = request.videoInfo;
    const bool uploader = info.uploader && !info.uploader->trimmed().isEmpty();
    // The range must be a bare item number such as "1"; a "tiktok:" or "browser-items:" range
    // never counts as a linked file.
    if (!range || !itemNumber.match(*range).hasMatch() || uploader || info.author)
        return std::nullopt;
    auto file = DirectFileName::fromUrl(info.url);
    // GalleryVideoInfoBuilder::build gives a linked file exactly this title, so an equal title is
    // the sign of one. With any other title the download gets the ordinary platform name.
    if (!file || file->title != info.title)
        return std::nullopt;
    return file;
}

// Joins platform, uploader and post id with underscores. The author's username steps in only when
// the uploader is missing, and the platform is repeated when both are: platform "p" and post "123"
// give "p_p_123". If sanitising leaves nothing, the name is "image".
QString filenameBaseFor(const StartDownloadRequest& request) {
    const QString platform = name(request.videoInfo.sitePlatform());
    std::optional<QString> uploader = request.videoInfo.uploader;
    if (!uploader && request.videoInfo.author)
        uploader = request.videoInfo.author->username;
    QString text = platform + QLatin1Char('_') + uploader.value_or(platform);
    const QString postId = postIdOf(request.videoInfo.url);
    if (!postId.isEmpty())
        text += QLatin1Char('_') + postId;
    const QString sanitized = FileUtils::sanitizeFilename(text);
    return sanitized.isEmpty() ? QStringLiteral("image") : sanitized;
}

} // namespace

std::optional<QList<int>> parseBrowserItemNumbers(const QString& range, int count) {
    if (!range.startsWith(kBrowserItemsPrefix))
        return std::nullopt;
    const QString list = range.mid(kBrowserItemsPrefix.size());
    if (list.isEmpty())
        return std::nullopt;
    QList<int> numbers;
    // Starting at 0 lets one comparison refuse zero, negative, repeated and unordered numbers.
    // With a count of 4, "1,3,4" passes, while "3,1", "2,2" and "5" each make the whole list
    // invalid, as does an empty piece in "1,,2".
    int previous = 0;
    for (const QString& piece : list.split(QLatin1Char(','))) {
        bool ok = false;
        const int number = piece.toInt(&ok);
        if (!ok || number <= previous || number > count)
            return std::nullopt;
        numbers.append(number);
        previous = number;
    }
    return numbers;
}

std::optional<QString> resolveGalleryAudioFormat(const std::optional<QString>& requested, const QString& locator,
                                                 bool imageOrSubtitle) {
    // Comes first, so that an image or subtitle gets no audio format even if one was requested.
    if (imageOrSubtitle)
        return std::nullopt;
    const auto normalized = YtdlpFormatPlanning::normalizeAudioOutputFormat(requested);
    // Here a request that normalises to nothing also ends as "mp3"; for other locators it stays
    // empty.
    if (locator == QStringLiteral("gallerydl:tiktok:audio"))
        return normalized.value_or(QStringLiteral("mp3"));
    return normalized;
}

std::optional<GalleryDownloadPlan> GalleryDownloadPlan::tryFromJsonString(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    const Json json = parseJsonLenient(text->toUtf8());
    // A std::exception raised while the fields are read ends as no plan, the same answer as a
    // broken rule.
    try {
        return readPlan(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString GalleryDownloadPlan::toJsonString() const {
    Json json = Json::object();
    json["kind"] = "gallerydl";
    // Version 3 is used only to carry an output request, as the reader looks for one in that
    // version alone.
    json["version"] = outputRequest ? 3 : 2;
    json["outputFilename"] = toStdString(outputFilename);
    json["range"] = nullOr(range);
    json["expectedItemCount"] = expectedItemCount;
    json["imageOnly"] = imageOnly;
    json["videoOnly"] = videoOnly;
    json["audioFormat"] = nullOr(audioFormat);
    json["audioBitrateKbps"] = audioBitrateKbps ? Json(*audioBitrateKbps) : Json(nullptr);
    if (outputRequest) {
        json["outputSchemaVersion"] = kOutputSchemaVersion;
        json["outputRequest"] = outputRequest->toJson(kOutputSchemaVersion);
    }
    json["proxyUrl"] = nullOr(proxyUrl);
    // From here on a field at its default is left out, and readPlan restores that same default
    // when the key is missing.
    if (speedLimitBytes)
        json["speedLimitBytes"] = *speedLimitBytes;
    if (directFile)
        json["directFile"] = true;
    if (!publishedOutputs.isEmpty()) {
        Json receipts = Json::array();
        for (const GalleryPublishedOutput& receipt : publishedOutputs) {
            Json element = Json::object();
            element["file"] = toStdString(receipt.file);
            if (receipt.item)
                element["item"] = *receipt.item;
            if (receipt.published)
                element["published"] = true;
            receipts.push_back(std::move(element));
        }
        json["publishedOutputs"] = std::move(receipts);
    }
    return QString::fromStdString(json.dump());
}

QString GalleryDownloadPlan::outputFilenameForDownload(qint64 downloadId) const {
    // The id is filled into the prefix before the name is added, so a "%1" inside the name stays
    // untouched. Download 7 of "clip" gives "d7_clip", or plain "clip" for a direct file.
    return directFile ? outputFilename : QStringLiteral("d%1_").arg(downloadId) + outputFilename;
}

// The expected count stays as it was, so a narrowed range is still checked against the full
// collection: "browser-items:2,5" remains valid in a plan for 5 items.
GalleryDownloadPlan GalleryDownloadPlan::withRange(std::optional<QString> value) const {
    GalleryDownloadPlan copy = *this;
    copy.range = std::move(value);
    return copy;
}

GalleryDownloadPlan GalleryDownloadPlan::withPublishedOutputs(QList<GalleryPublishedOutput> value) const {
    GalleryDownloadPlan copy = *this;
    copy.publishedOutputs = std::move(value);
    return copy;
}

std::optional<QList<int>> GalleryDownloadPlan::browserSelection() const {
    // A count outside 2 to 96 is not treated as a browser collection, whatever the range says.
    if (expectedItemCount < kMinBrowserItems || expectedItemCount > kMaxBrowserItems || !range)
        return std::nullopt;
    // "all" is spelled out as 1 to the expected count, so callers get the same kind of list as for
    // chosen items.
    if (*range == QStringLiteral("all")) {
        QList<int> all;
        for (int n = 1; n <= expectedItemCount; ++n)
            all.append(n);
        return all;
    }
    return parseBrowserItemNumbers(*range, expectedItemCount);
}

GalleryDownloadPlan GalleryDownloadPlan::forNewDownload(const StartDownloadRequest& request,
                                                        const std::optional<QString>& audioFormat) {
    // The quality's encryptedUrl field carries the locator text, such as "gallerydl:3" from
    // GalleryVideoInfoBuilder::qualityKey.
    const QString& locator = request.quality.encryptedUrl;
    const MediaType type = request.quality.mediaType;
    GalleryDownloadPlan plan;
    plan.range = GalleryLocator::range(locator);
    const std::optional<int> browserCount = GalleryLocator::browserItemCount(locator);
    plan.audioFormat = YtdlpFormatPlanning::normalizeAudioOutputFormat(audioFormat);
    // A bitrate is kept only beside an audio format and from 1 upwards, since readPlan would
    // reject a stored plan with zero or less.
    if (plan.audioFormat && request.audioBitrateKbps && *request.audioBitrateKbps >= 1)
        plan.audioBitrateKbps = request.audioBitrateKbps;
    // A range without a browser count means one item. With neither, the value is 2, which stands
    // for several items and is not a counted total.
    plan.expectedItemCount = browserCount ? *browserCount : (plan.range ? 1 : 2);
    const bool allVideos = locator.startsWith(QStringLiteral("gallerydl:all_videos:"));
    // An audio format switches both limits off. With a range the media type alone decides; without
    // one the locator has to agree, so only an "all_videos" locator sets videoOnly and only
    // another one sets imageOnly.
    plan.imageOnly = !plan.audioFormat && type == MediaType::image && (plan.range || !allVideos);
    plan.videoOnly = !plan.audioFormat && type == MediaType::video && (plan.range || allVideos);
    const std::optional<DirectFileName> direct = browserCount ? std::nullopt : linkedFileOf(request, plan.range);
    plan.directFile = direct.has_value();
    plan.outputFilename = direct ? direct->stem : filenameBaseFor(request);
    // Items of one post share the same base name, so the range is added to tell them apart: "3"
    // adds "_v3" and "tiktok:a" adds "_vtiktok_a". Browser collections and linked files keep their
    // name as it is.
    if (plan.range && !browserCount && !direct) {
        static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
        plan.outputFilename += QStringLiteral("_v") + QString(*plan.range).replace(unsafe, QStringLiteral("_"));
    }
    plan.proxyUrl = request.downloadOptions.proxyUrl;
    // Zero or less means no limit and is not stored, in line with what readPlan accepts.
    if (request.downloadOptions.speedLimitBytes && *request.downloadOptions.speedLimitBytes >= 1)
        plan.speedLimitBytes = request.downloadOptions.speedLimitBytes;
    plan.hasRecordedProxy = true;
    return plan;
}

} // namespace korvel
