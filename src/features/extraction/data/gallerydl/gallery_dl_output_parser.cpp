#include "features/extraction/data/gallerydl/gallery_dl_output_parser.h"

#include "core/logging/app_logger.h"
#include "core/utils/bounded_json.h"
#include "core/utils/json_fields.h"

#include <QUrl>
#include <cmath>

namespace korvel {

namespace GalleryDlOutputParser {

namespace {

// The text form of any value; lists and objects as their JSON.
QString textOf(const Json& value)
{
    return value.is_object() || value.is_array() ? QString::fromStdString(value.dump()) : scalarText(value);
}

std::optional<QString> firstNonEmpty(const Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const Json& value = JsonLenient::memberOrNull(object, key);
        if (value.is_null() || value.is_object() || value.is_array())
            continue;
        const QString text = textOf(value).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

std::optional<QString> firstNonBlank(std::initializer_list<std::optional<QString>> values)
{
    for (const auto& value : values) {
        if (value && !value->trimmed().isEmpty())
            return value->trimmed();
    }
    return std::nullopt;
}

std::optional<QString> imageObjectUrl(const Json& value)
{
    return value.is_object() ? firstNonEmpty(value, {"url", "src"}) : std::nullopt;
}

struct PageFields {
    std::optional<QString> category, uploader, description, title, thumbnail;
    std::optional<std::chrono::seconds> duration;
    std::optional<QDateTime> uploadDate;

    void fillFrom(const Json& metadata)
    {
        if (!category && !JsonLenient::memberOrNull(metadata, "category").is_null())
            category = textOf(JsonLenient::memberOrNull(metadata, "category"));
        if (!uploader)
            uploader = extractUploader(metadata);
        if (!description)
            description = extractDescription(metadata);
        if (!title) {
            const auto found =
                firstNonBlank({extractDescription(metadata), firstNonEmpty(metadata, {"title"})});
            if (found)
                title = truncateRunes(*found, 200);
        }
        if (!duration)
            duration = extractDuration(metadata);
        if (!uploadDate)
            uploadDate = extractUploadDate(metadata);
    }
};

bool isTruthy(const Json& value)
{
    return (value.is_boolean() && value.get<bool>())
           || (value.is_string() && textOf(value).toLower() == QStringLiteral("true"));
}

} // namespace

QString scalarText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_number_integer() || value.is_number_unsigned())
        return QString::fromStdString(value.dump());
    if (value.is_number_float())
        return QString::number(value.get<double>());
    return {};
}

GalleryDlInfo parse(const QString& url, const QByteArray& output)
{
    Json messages;
    try {
        messages = parseBoundedJson(output, kToolOutputJsonLimits);
    } catch (const JsonInputRefused& e) {
        const QString error = QString::fromUtf8(e.what());
        appLogger().error(QStringLiteral("[gallery-dl] Failed to parse JSON: ") + error);
        throw GalleryDlException(GalleryDlErrorType::unknown, QStringLiteral("Failed to parse gallery-dl output: ") + error);
    }
    if (!messages.is_array())
        throw GalleryDlException(GalleryDlErrorType::noResults, QStringLiteral("Unexpected output format from gallery-dl"));

    PageFields page;
    QStringList queued;
    bool tiktokClassified = false;
    QList<GalleryDlItem> items;
    for (const Json& message : messages) {
        if (!message.is_array() || message.size() < 2 || !message[0].is_number_integer())
            continue;
        const auto kind = message[0].get<qint64>();
        if (kind == 6) {
            const QString next = textOf(message[1]);
            if (!next.isEmpty())
                queued.append(next);
        } else if (kind == 2 && message[1].is_object()) {
            const Json& metadata = message[1];
            page.fillFrom(metadata);
            if (!page.thumbnail)
                page.thumbnail = extractThumbnail(metadata);
            if (textOf(JsonLenient::memberOrNull(metadata, "category")).toLower() ==
                    QStringLiteral("tiktok") &&
                isTruthy(JsonLenient::memberOrNull(metadata, "isContentClassified")))
                tiktokClassified = true;
        } else if (kind == 3 && message.size() >= 3 && message[2].is_object()) {
            const QString mediaUrl = message[1].is_string() ? textOf(message[1]) : QString();
            if (mediaUrl.isEmpty())
                continue;
            const Json& metadata = message[2];
            GalleryDlItem item;
            item.url = mediaUrl;
            item.extension = JsonLenient::memberOrNull(metadata, "extension").is_null()
                                 ? guessExtension(mediaUrl)
                                 : textOf(JsonLenient::memberOrNull(metadata, "extension"));
            if (!JsonLenient::memberOrNull(metadata, "filename").is_null())
                item.filename = textOf(JsonLenient::memberOrNull(metadata, "filename"));
            const auto dimension = [&metadata](const char* key) -> std::optional<int> {
                const auto value = parseInt(JsonLenient::memberOrNull(metadata, key));
                if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
                    return std::nullopt;
                return int(*value);
            };
            item.width = dimension("width");
            item.height = dimension("height");
            item.filesize = parseInt(JsonLenient::memberOrNull(metadata, "filesize"));
            if (!item.filesize)
                item.filesize = parseInt(JsonLenient::memberOrNull(metadata, "content_length"));
            page.fillFrom(metadata);
            static const QStringList imageExtensions{"jpg", "jpeg", "png", "webp", "gif"};
            if (!page.thumbnail && imageExtensions.contains(item.extension.toLower()))
                page.thumbnail = mediaUrl;
            if (!page.thumbnail)
                page.thumbnail = extractThumbnail(metadata);
            const Json* headers = &JsonLenient::memberOrNull(metadata, "_http_headers");
            if (headers->is_null())
                headers = &JsonLenient::memberOrNull(metadata, "http_headers");
            if (headers->is_null())
                headers = &JsonLenient::memberOrNull(metadata, "headers");
            item.headers = parseHttpHeaders(*headers);
            item.index = int(items.size()) + 1;
            items.append(item);
        }
    }

    if (!items.isEmpty()) {
        GalleryDlInfo info;
        info.url = url;
        info.title = page.title ? page.title : GalleryDlInfo::fallbackTitleFor(items, page.uploader);
        info.description = page.description;
        info.uploader = page.uploader;
        info.category = page.category.value_or(QStringLiteral("unknown"));
        info.thumbnail = page.thumbnail;
        info.duration = page.duration;
        info.uploadDate = page.uploadDate;
        info.items = items;
        return info;
    }
    if (!queued.isEmpty())
        throw GalleryDlQueueRedirect(queued.first());
    for (const Json& message : messages) {
        if (!message.is_array() || message.size() < 2 || message[0] != -1 || !message[1].is_object())
            continue;
        const QString text = textOf(JsonLenient::memberOrNull(message[1], "message"));
        const QString lower = text.toLower();
        if (lower.contains(QStringLiteral("login")) || lower.contains(QStringLiteral("authentication"))
            || lower.contains(QStringLiteral("401")))
            throw GalleryDlException(GalleryDlErrorType::loginRequired, QStringLiteral("Login required: ") + text);
    }
    if (tiktokClassified) {
        throw GalleryDlException(GalleryDlErrorType::loginRequired,
                                 QStringLiteral("TikTok login required to access this classified post"));
    }
    throw GalleryDlException(GalleryDlErrorType::noResults, QStringLiteral("No downloadable content found"));
}

std::optional<QString> extractDescription(const Json& metadata)
{
    return firstNonEmpty(metadata, {"description", "content", "caption", "desc"});
}

std::optional<QString> extractUploader(const Json& metadata)
{
    if (auto name = firstNonEmpty(metadata, {"username", "uploader", "owner", "fullname"}))
        return name;
    if (JsonLenient::memberOrNull(metadata, "user").is_string()) {
        if (auto name = firstNonEmpty(metadata, {"user"}))
            return name;
    }
    for (const char* key : {"user", "author"}) {
        const Json& nested = JsonLenient::memberOrNull(metadata, key);
        if (nested.is_object()) {
            if (auto name = firstNonEmpty(nested, {"uniqueId", "username", "name", "nickname"}))
                return name;
        }
    }
    return std::nullopt;
}

std::optional<QString> extractThumbnail(const Json& metadata)
{
    if (auto url = firstNonEmpty(metadata, {"display_url", "thumbnail_url", "thumbnail_src", "thumbnail", "cover",
                                            "originCover", "dynamicCover"}))
        return url;
    const Json& images = JsonLenient::memberOrNull(metadata, "images");
    if (images.is_object()) {
        for (const char* key : {"orig", "originals", "original", "large", "medium", "small"}) {
            if (auto url = imageObjectUrl(JsonLenient::memberOrNull(images, key)))
                return url;
        }
        for (const auto& [key, value] : images.items()) {
            if (auto url = imageObjectUrl(value))
                return url;
        }
    }
    const Json& video = JsonLenient::memberOrNull(metadata, "video");
    if (video.is_object())
        return firstNonEmpty(video, {"cover", "originCover", "dynamicCover"});
    return std::nullopt;
}

std::optional<QDateTime> extractUploadDate(const Json& metadata)
{
    for (const char* key : {"date", "created_at", "createTime", "timestamp"}) {
        if (auto date = parseDate(JsonLenient::memberOrNull(metadata, key)))
            return date;
    }
    return std::nullopt;
}

std::optional<QDateTime> parseDate(const Json& value)
{
    if (value.is_null() || value.is_object() || value.is_array())
        return std::nullopt;
    const auto number = parseInt(value);
    if (number) {
        if (*number >= 1'000'000'000'000LL && *number <= 253'402'300'799'999LL)
            return QDateTime::fromMSecsSinceEpoch(*number);
        if (*number >= 1'000'000'000LL && *number <= 253'402'300'799LL)
            return QDateTime::fromSecsSinceEpoch(*number);
        const QString digits = QString::number(*number);
        if (digits.size() == 8) {
            const QDate date(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.right(2).toInt());
            return date.isValid() ? std::optional<QDateTime>(date.startOfDay()) : std::nullopt;
        }
    }
    QString text = textOf(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        text[blank] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            parsed = date.startOfDay();
    }
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

std::optional<std::chrono::seconds> extractDuration(const Json& metadata)
{
    auto seconds = parseInt(JsonLenient::memberOrNull(metadata, "duration"));
    if (!seconds && JsonLenient::memberOrNull(metadata, "video").is_object())
        seconds =
            parseInt(JsonLenient::memberOrNull(JsonLenient::memberOrNull(metadata, "video"), "duration"));
    if (!seconds || *seconds < 0)
        return std::nullopt;
    return std::chrono::seconds(*seconds);
}

std::optional<qint64> parseInt(const Json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        return number <= quint64(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(number))
                                                                     : std::nullopt;
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = textOf(value).trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    return std::nullopt;
}

HttpHeaderList parseHttpHeaders(const Json& value)
{
    HttpHeaderList headers;
    if (!value.is_object())
        return headers;
    for (const auto& [key, raw] : value.items()) {
        const QString name = QString::fromStdString(key).trimmed();
        const QString text = textOf(raw).trimmed();
        if (name.isEmpty() || text.isEmpty() || isUnsafeForwardHeader(name))
            continue;
        const auto same = std::find_if(headers.begin(), headers.end(), [&name](const auto& h) { return h.first == name; });
        if (same != headers.end())
            same->second = text;
        else
            headers.emplace_back(name, text);
    }
    return headers;
}

bool isUnsafeForwardHeader(const QString& name)
{
    static const QStringList unsafe{"host", "content-length", "transfer-encoding", "connection", "proxy-authorization"};
    return unsafe.contains(name.trimmed().toLower());
}

QString guessExtension(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return QStringLiteral("jpg");
    const QString segment = parsed.path().section(QLatin1Char('/'), -1);
    const int dot = segment.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("jpg");
    const QString extension = segment.mid(dot + 1).toLower();
    return extension.isEmpty() || extension.size() > 5 ? QStringLiteral("jpg") : extension;
}

QString truncateRunes(const QString& text, int max)
{
    const auto points = text.toUcs4();
    if (points.size() <= max)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), std::max(0, max - 3)) + QStringLiteral("...");
}

} // namespace GalleryDlOutputParser

} // namespace korvel
