/*
 * Turns a TikWM JSON answer into typed, downloadable items. parse checks the answer, collects
 * videos or photos plus audio through ItemList, which drops candidates without a usable https URL,
 * and adds the post's facts in buildInfo. toResolvedPost then takes that GalleryDlInfo, requires a
 * post ID, and splits it into a catalog and matching receipts. Each step that ends with nothing
 * usable throws TikwmException.
 */
#include "features/extraction/data/tiktok/tikwm_answer.h"

#include "core/utils/json_fields.h"
#include "features/extraction/data/gallerydl/gallery_dl_errors.h"
#include "features/extraction/data/gallerydl/gallery_dl_output_parser.h"

#include <QRegularExpression>
#include <algorithm>

namespace korvel {

namespace TikwmAnswer {

const QByteArray kBrowserUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                                     "Gecko) Chrome/136.0.0.0 Safari/537.36";

namespace {

// Dates past the year 9999 are no dates.
constexpr qint64 kLatestSeconds = 253'402'300'799LL;

using GalleryDlOutputParser::scalarText;

// Argument order is the order of preference; blank texts are passed over and the result is
// trimmed. The reference wrappers spare a copy of each JSON value.
std::optional<QString> firstNonEmpty(std::initializer_list<std::reference_wrapper<const Json>> values)
{
    for (const Json& value : values) {
        const QString text = scalarText(value).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

std::optional<qint64> asInt(const Json& value) { return GalleryDlOutputParser::parseInt(value); }

// One medium as read from the answer, not yet checked: the URL may be empty or relative until
// ItemList::add resolves it.
struct Candidate {
    QString url;
    QString label;
    QString suffix;
    QString extension;
    std::optional<qint64> size;
    TikTokVariantIdentity variant;
};

class ItemList {
public:
    ItemList(const Json& data, const TikwmEndpoint& endpoint)
        : m_endpoint(endpoint)
        , m_postId(scalarText(JsonLenient::memberOrNull(data, "id")).trimmed()) {}

    void add(const Candidate& candidate)
    {
        // Absent fields end here too, so callers can offer every candidate without testing it
        // first.
        const auto url = resolveHttpsUrl(candidate.url.trimmed(), m_endpoint.api);
        if (!url)
            return;
        GalleryDlItem item;
        // Counts accepted items only: if "play" is missing, "hdplay" gets index 1.
        item.index = int(m_items.size()) + 1;
        item.url = *url;
        // ID 7123456 with suffix "audio" and extension "mp3" gives "7123456_audio.mp3".
        // canonicalPostId later reads the ID back from this prefix, so the two must change
        // together.
        if (!m_postId.isEmpty())
            item.filename = m_postId + QLatin1Char('_') + candidate.suffix + QLatin1Char('.') + candidate.extension;
        item.extension = candidate.extension;
        item.filesize = candidate.size;
        item.label = candidate.label;
        item.headers = {{QStringLiteral("Referer"), m_endpoint.rootUrl},
                        {QStringLiteral("User-Agent"), QString::fromLatin1(kBrowserUserAgent)}};
        item.tiktokVariant = candidate.variant;
        m_items.append(item);
    }

    const QList<GalleryDlItem>& items() const { return m_items; }

private:
    // Held by reference, so the endpoint has to outlive the list.
    const TikwmEndpoint& m_endpoint;
    QString m_postId;
    QList<GalleryDlItem> m_items;
};

TikTokVariantIdentity identity(TikTokMediaSelector selector, const QString& field, std::optional<int> photo = {})
{
    return TikTokVariantIdentity{selector, field, photo};
}

void addVideos(ItemList& items, const Json& data)
{
    items.add({scalarText(JsonLenient::memberOrNull(data, "play")), QStringLiteral("No watermark"),
               QStringLiteral("no_watermark"), QStringLiteral("mp4"),
               asInt(JsonLenient::memberOrNull(data, "size")),
               identity(TikTokMediaSelector::sdVideoNoWatermark, QStringLiteral("play"))});
    items.add({scalarText(JsonLenient::memberOrNull(data, "hdplay")), QStringLiteral("HD - no watermark"),
               QStringLiteral("hd_no_watermark"), QStringLiteral("mp4"),
               asInt(JsonLenient::memberOrNull(data, "hd_size")),
               identity(TikTokMediaSelector::hdVideoNoWatermark, QStringLiteral("hdplay"))});
    items.add({scalarText(JsonLenient::memberOrNull(data, "wmplay")), QStringLiteral("With watermark"),
               QStringLiteral("watermark"), QStringLiteral("mp4"),
               asInt(JsonLenient::memberOrNull(data, "wm_size")),
               identity(TikTokMediaSelector::videoWithWatermark, QStringLiteral("wmplay"))});
}

void addAudio(ItemList& items, const Json& data)
{
    const Json& musicInfo = JsonLenient::memberOrNull(data, "music_info");
    const QString infoUrl = scalarText(JsonLenient::memberOrNull(musicInfo, "play")).trimmed();
    const QString url =
        infoUrl.isEmpty() ? scalarText(JsonLenient::memberOrNull(data, "music")).trimmed() : infoUrl;
    // Records which JSON field supplied the URL, so the variant's identity differs between the two
    // sources.
    const QString field = infoUrl.isEmpty() ? QStringLiteral("music") : QStringLiteral("music_info.play");
    items.add({url, QStringLiteral("Original audio"), QStringLiteral("audio"), QStringLiteral("mp3"),
               asInt(JsonLenient::memberOrNull(musicInfo, "size")),
               identity(TikTokMediaSelector::originalAudio, field)});
}

void addPhotos(ItemList& items, const Json& images)
{
    // The minimum is taken before the cast, so a huge array can't overflow the int.
    const int count = int(std::min<std::size_t>(images.size(), kMaxPhotos));
    for (int i = 0; i < count; ++i) {
        const QString url = scalarText(images[std::size_t(i)]);
        const QString number = QString::number(i + 1);
        // Labels and file names count from 1, the field path from 0: the first picture is "Image
        // 1", "image_1" and "images[0]". These numbers follow the array position, so a dropped
        // picture leaves a gap in them.
        items.add({url, QStringLiteral("Image ") + number, QStringLiteral("image_") + number, imageExtension(url),
                   std::nullopt,
                   identity(TikTokMediaSelector::photo, QStringLiteral("images[%1]").arg(i), i + 1)});
    }
}

GalleryDlInfo buildInfo(const Json& data, QList<GalleryDlItem> items, const QString& postUrl,
                        const TikwmEndpoint& endpoint)
{
    GalleryDlInfo info;
    const Json& author = JsonLenient::memberOrNull(data, "author");
    if (author.is_object())
        info.uploader = firstNonEmpty({JsonLenient::memberOrNull(author, "unique_id"),
                                       JsonLenient::memberOrNull(author, "nickname"),
                                       JsonLenient::memberOrNull(author, "name")});
    const QString title = scalarText(JsonLenient::memberOrNull(data, "title")).trimmed();
    if (!title.isEmpty()) {
        // Only the title is shortened; the description keeps the whole text.
        info.title = GalleryDlErrors::truncate(title, 200);
        info.description = title;
    } else {
        info.title = info.uploader ? QStringLiteral("TikTok by ") + *info.uploader : QStringLiteral("TikTok video");
    }
    if (const auto cover = firstNonEmpty({JsonLenient::memberOrNull(data, "cover"),
                                          JsonLenient::memberOrNull(data, "origin_cover"),
                                          JsonLenient::memberOrNull(data, "ai_dynamic_cover")}))
        info.thumbnail = resolveHttpsUrl(*cover, endpoint.api);
    // A duration of 0 is kept, a negative one is ignored.
    if (const auto duration = asInt(JsonLenient::memberOrNull(data, "duration")); duration && *duration >= 0)
        info.duration = std::chrono::seconds(*duration);
    // Zero or negative times leave the upload date unset.
    if (const auto created = asInt(JsonLenient::memberOrNull(data, "create_time"));
        created && *created > 0 && *created <= kLatestSeconds)
        info.uploadDate = QDateTime::fromSecsSinceEpoch(*created, Qt::UTC);
    info.category = QStringLiteral("tiktok");
    info.url = postUrl;
    info.items = std::move(items);
    return info;
}

// A code that can't be read as an integer counts as failure, not as 0.
bool isSuccessCode(const Json& code)
{
    const auto value = asInt(code);
    return value && *value == 0;
}

} // namespace

GalleryDlInfo parse(const QByteArray& body, const QString& postUrl, const TikwmEndpoint& endpoint)
{
    const Json answer = parseJsonLenient(body);
    if (answer.is_discarded())
        throw TikwmException(QStringLiteral("TikWM returned invalid JSON"));
    if (!answer.is_object())
        throw TikwmException(QStringLiteral("TikWM returned invalid data"));
    const Json& data = JsonLenient::memberOrNull(answer, "data");
    // Either a failing code or a missing data object ends the parse; the service's own message is
    // used when it has one.
    if (!isSuccessCode(JsonLenient::memberOrNull(answer, "code")) || !data.is_object()) {
        const QString message = scalarText(JsonLenient::memberOrNull(answer, "msg")).trimmed();
        if (message.isEmpty())
            throw TikwmException(QStringLiteral("TikWM found no downloadable media"));
        throw TikwmException(QStringLiteral("TikWM: ") + GalleryDlErrors::truncate(message, 160));
    }
    ItemList items(data, endpoint);
    const Json& images = JsonLenient::memberOrNull(data, "images");
    // An empty image array still means a video post. A photo post skips the videos but keeps the
    // audio, which is added first and so precedes the pictures.
    const bool photoPost = images.is_array() && !images.empty();
    if (!photoPost)
        addVideos(items, data);
    addAudio(items, data);
    if (images.is_array())
        addPhotos(items, images);
    if (items.items().isEmpty())
        throw TikwmException(QStringLiteral("TikWM found no valid media URL"));
    return buildInfo(data, items.items(), postUrl, endpoint);
}

// File names are tried first, then the page URL. Both need 5 to 32 digits: "7123456_audio.mp3" and
// a path ending in "/video/7123456" each give 7123456, while a four-digit number gives nothing.
std::optional<QString> canonicalPostId(const QString& postUrl, const QList<GalleryDlItem>& items)
{
    static const QRegularExpression fromName(QStringLiteral("^(\\d{5,32})_"));
    for (const GalleryDlItem& item : items) {
        const auto match = fromName.match(item.filename.value_or(QString()));
        if (match.hasMatch())
            return match.captured(1);
    }
    static const QRegularExpression fromPath(QStringLiteral("/(?:video|photo)/(\\d{5,32})(?:/|$)"));
    // Matching the path alone keeps digits in a query or fragment out of the ID.
    const auto match = fromPath.match(QUrl(postUrl).path());
    return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
}

TikTokResolvedPost toResolvedPost(const QString& postUrl, const GalleryDlInfo& info)
{
    const auto postId = canonicalPostId(postUrl, info.items);
    if (!postId)
        throw TikwmException(QStringLiteral("TikWM returned no canonical post ID"));
    TikTokResolvedPost post;
    for (const GalleryDlItem& item : info.items) {
        if (!item.tiktokVariant)
            continue;
        const TikTokMediaVariant variant{*item.tiktokVariant, item.extension, item.filesize, item.width, item.height};
        // Variants and receipts are appended in pairs, so the same index in both lists means the
        // same medium.
        post.catalog.variants.append(variant);
        post.receipts.append(TikTokVariantReceipt{variant, item.url, item.filename, item.headers,
                                                  item.label.value_or(item.tiktokVariant->displayLabel())});
    }
    if (post.receipts.isEmpty())
        throw TikwmException(QStringLiteral("TikWM returned no typed media receipt"));
    post.catalog.postId = *postId;
    post.catalog.url = info.url;
    post.catalog.title = info.title.value_or(QStringLiteral("TikTok post"));
    post.catalog.description = info.description;
    post.catalog.author = info.uploader;
    post.catalog.thumbnailUrl = info.thumbnail;
    post.catalog.duration = info.duration;
    post.catalog.publishedAt = info.uploadDate;
    return post;
}

// Against a base path of "/api/", "/v/a.mp4" resolves to "/v/a.mp4" on the base host and "a.mp4"
// to "/api/a.mp4". An absolute http URL is refused, not upgraded.
std::optional<QString> resolveHttpsUrl(const QString& text, const QUrl& base)
{
    if (text.isEmpty())
        return std::nullopt;
    // A text starting with two slashes gets https whatever scheme the base has.
    const QString absolute = text.startsWith(QStringLiteral("//")) ? QStringLiteral("https:") + text : text;
    // Strict mode rejects malformed text instead of repairing it.
    const QUrl reference(absolute, QUrl::StrictMode);
    if (!reference.isValid())
        return std::nullopt;
    const QUrl resolved = base.resolved(reference);
    if (resolved.scheme().toLower() != QStringLiteral("https") || resolved.host().isEmpty())
        return std::nullopt;
    return resolved.toString(QUrl::FullyEncoded);
}

// Looks at the lowercased path only, so "a.JPEG?x=1" gives "jpg". Unknown endings and invalid URLs
// also give "jpg".
QString imageExtension(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString path = parsed.isValid() ? parsed.path().toLower() : QString();
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("webp"), QStringLiteral("avif")};
    for (const QString& extension : extensions) {
        if (path.endsWith(QLatin1Char('.') + extension))
            return extension == QStringLiteral("jpeg") ? QStringLiteral("jpg") : extension;
    }
    return QStringLiteral("jpg");
}

} // namespace TikwmAnswer

TikwmEndpoint TikwmEndpoint::forHost(const QString& host)
{
    const QString origin = QStringLiteral("https://") + host;
    // The slash after "api" matters when resolving relative URLs: without it, "a.mp4" would
    // replace "api" instead of landing below it.
    return TikwmEndpoint{QUrl(origin + QStringLiteral("/api/")), origin, origin + QLatin1Char('/')};
}

} // namespace korvel
