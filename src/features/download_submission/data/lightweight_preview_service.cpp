/*
 * Builds a preview of a URL in tiers, each tried only when the earlier ones gave nothing: a photo
 * post goes to the photo fetcher, other videos to oEmbed, then come a guessed thumbnail, the
 * og:image of the page, and last what the address alone tells. fetchFor picks the tier; the fetch
 * steps below it log a failed request and answer with an empty optional, which lets the next tier
 * run. The coroutines hold the state by shared pointer, so a running fetch can outlast the
 * service. dispose() empties the client in that state, so the steps test it before they send.
 */
#include "features/download_submission/data/lightweight_preview_service.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/network/bounded_http_get.h"
#include "core/platform/timer_source.h"
#include "core/providers/async_value.h"
#include "core/utils/bounded_json.h"
#include "core/utils/process/latch.h"
#include "core/utils/url/uri.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QStringDecoder>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Also the mark of a timeout: limits() hands this text to the bounded requests, and timedOut()
// knows a timeout by comparing the exception's text with it.
const QString kTimedOut = u"The preview request timed out"_s;

// Path and query stay, so "/api/oembed.json" is asked at the new host. An origin without a port
// gives -1, which clears the port.
QUrl movedTo(const QUrl& endpoint, const QUrl& origin) {
    QUrl moved = endpoint;
    moved.setScheme(origin.scheme());
    moved.setHost(origin.host());
    moved.setPort(origin.port());
    return moved;
}

// The trailing slash goes because the thumbnail paths appended to this begin with one.
QString originOf(const QUrl& origin) {
    return origin.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
}

// Needs no request. The YouTube image set here is the hqdefault one; fetchFor replaces it with the
// guess of thumbnailGuess once the address counts as a known kind.
VideoPreview fallbackPreview(const UrlClassification& found, const PreviewEndpoints& endpoints) {
    VideoPreview preview;
    preview.rawUrl = found.rawUrl;
    preview.platform = found.platform;
    preview.urlType = found.urlType;
    preview.itemId = found.itemId;
    if (found.startTimestamp)
        preview.startTimestamp = std::chrono::duration_cast<std::chrono::microseconds>(*found.startTimestamp);
    preview.playlistId = found.playlistId;
    if (found.platform == VideoPlatform::youtube && found.itemId)
        preview.thumbnailUrl = endpoints.youtubeThumbnails + u"/vi/"_s + *found.itemId + u"/hqdefault.jpg"_s;
    return preview;
}

// For id "abc" YouTube gives "/vi/abc/maxresdefault.jpg" and Vimeo "/abc.jpg" under their origins.
// The image is not requested here, so it may turn out not to exist.
std::optional<QString> thumbnailGuess(const UrlClassification& found, const PreviewEndpoints& endpoints) {
    if (!found.itemId)
        return std::nullopt;
    if (found.platform == VideoPlatform::youtube)
        return endpoints.youtubeThumbnails + u"/vi/"_s + *found.itemId + u"/maxresdefault.jpg"_s;
    if (found.platform == VideoPlatform::vimeo)
        return endpoints.vimeoThumbnails + u"/"_s + *found.itemId + u".jpg"_s;
    return std::nullopt;
}

// The path decides: "/@user/photo/123" is a photo post, "/@user/video/123" is not, and
// "/@user/photo" lacks the third segment.
bool isTikTokPhotoPost(const UrlClassification& found) {
    if (found.platform != VideoPlatform::tiktok)
        return false;
    const std::optional<Uri> uri = Uri::tryParse(found.rawUrl);
    if (!uri)
        return false;
    QStringList segments;
    try {
        segments = uri->pathSegments();
    } catch (const UriFormatError&) {
        // A path that cannot be split into segments counts as no photo post instead of failing the
        // preview.
        return false;
    }
    return segments.size() >= 3 && segments[0].startsWith(u'@')
        && segments[1].compare("photo"_L1, Qt::CaseInsensitive) == 0;
}

// Only the copy is lowered for the comparison, so the host constants must be lowercase to match;
// the path of the address keeps its case for the request.
bool isTikTokShortLink(const QString& url) {
    const QString lower = url.toLower();
    return lower.contains(ShortLinkHosts::kTikTokShort) || lower.contains(ShortLinkHosts::kTikTokShortAlt);
}

// Keep these cases in step with oEmbedSites in fetchFor: a platform listed in only one of the two
// gets no oEmbed request from a plain address. A resolved short link is classified anew and can
// still end in the default.
std::optional<QUrl> oEmbedEndpoint(VideoPlatform platform, const PreviewEndpoints& endpoints) {
    switch (platform) {
    case VideoPlatform::youtube: return endpoints.youtubeOEmbed;
    case VideoPlatform::tiktok: return endpoints.tiktokOEmbed;
    case VideoPlatform::twitter: return endpoints.twitterOEmbed;
    case VideoPlatform::reddit: return endpoints.redditOEmbed;
    case VideoPlatform::vimeo: return endpoints.vimeoOEmbed;
    case VideoPlatform::dailymotion: return endpoints.dailymotionOEmbed;
    case VideoPlatform::soundcloud: return endpoints.soundcloudOEmbed;
    default: return std::nullopt;
    }
}

// A text member or none; another type fails the answer.
std::optional<QString> textMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    // The throw ends in the catch of fetchOEmbed, so one member of a wrong type discards the whole
    // answer, a good title included.
    if (!found->is_string())
        throw PlainException(u"oEmbed member "_s + QString::fromLatin1(key) + u" is not text"_s);
    return QString::fromStdString(found->get<std::string>());
}

VideoPreview parseOEmbedAnswer(const QByteArray& body, const UrlClassification& found,
                               const PreviewEndpoints& endpoints) {
    const Json answer = parseBoundedJson(body);
    if (!answer.is_object())
        throw PlainException(u"The oEmbed answer is not a JSON object"_s);
    VideoPreview preview = fallbackPreview(found, endpoints);
    // Replaces the fallback image even when the answer has none. For YouTube with an id, the guess
    // is then put in its place below.
    preview.thumbnailUrl = textMember(answer, "thumbnail_url");
    preview.title = textMember(answer, "title");
    preview.uploader = textMember(answer, "author_name");
    if (found.platform == VideoPlatform::youtube && found.itemId)
        preview.thumbnailUrl = thumbnailGuess(found, endpoints);
    // Presence counts, not content: an empty title in the answer still marks the metadata as
    // fetched.
    preview.hasFetchedMetadata = preview.title || preview.uploader;
    return preview;
}

// Takes the charset from the Content-Type header alone: 'text/html; charset="utf-8"' gives utf-8.
// With no name or one Qt cannot decode, Latin-1 is used, which maps every byte to a character and
// leaves ASCII markup readable.
QString decodedPage(const QByteArray& body, const QByteArray& contentType) {
    static const QRegularExpression charset(u"charset\\s*=\\s*\"?([^\";\\s]+)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch named = charset.match(QString::fromLatin1(contentType));
    if (named.hasMatch()) {
        QStringDecoder decoder(named.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}

} // namespace

// The values are matched to the members by position, so their order must follow the struct; two
// swapped URLs would still compile.
PreviewEndpoints PreviewEndpoints::defaults() {
    return PreviewEndpoints{
        QUrl(u"https://www.youtube.com/oembed"_s),
        QUrl(u"https://www.tiktok.com/oembed"_s),
        QUrl(u"https://publish.twitter.com/oembed"_s),
        QUrl(u"https://www.reddit.com/oembed"_s),
        QUrl(u"https://vimeo.com/api/oembed.json"_s),
        QUrl(u"https://www.dailymotion.com/services/oembed"_s),
        QUrl(u"https://soundcloud.com/oembed"_s),
        u"https://i.ytimg.com"_s,
        u"https://vumbnail.com"_s,
    };
}

// Both image origins become the same, yet their requests stay apart by path: "/vi/<id>/..." for
// YouTube, "/<id>.jpg" for Vimeo.
PreviewEndpoints PreviewEndpoints::at(const QUrl& origin) {
    PreviewEndpoints moved = defaults();
    for (QUrl* endpoint : {&moved.youtubeOEmbed, &moved.tiktokOEmbed, &moved.twitterOEmbed, &moved.redditOEmbed,
                           &moved.vimeoOEmbed, &moved.dailymotionOEmbed, &moved.soundcloudOEmbed})
        *endpoint = movedTo(*endpoint, origin);
    moved.youtubeThumbnails = originOf(origin);
    moved.vimeoThumbnails = originOf(origin);
    return moved;
}

// Owned jointly by the service and its running fetches. The client is null after dispose(), so
// test it before use, and again after a co_await.
struct LightweightPreviewState {
    std::unique_ptr<QNetworkAccessManager> client;
    std::shared_ptr<TimerSource> timers;
    LightweightPreviewService::Options options;
    UrlPatternService classifier;

    // The time limit holds for one request, not for the whole preview: a short link costs a HEAD
    // and then a second fetch, each with its own 5 seconds.
    BoundedHttpLimits limits(qint64 maxBytes) const {
        return BoundedHttpLimits{maxBytes, LightweightPreviewService::kTimeout, kTimedOut};
    }

    QNetworkRequest apiRequest(const QUrl& url) const {
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", options.apiUserAgent);
        request.setRawHeader("Accept", "application/json");
        return request;
    }
};

namespace {

using Shared = std::shared_ptr<LightweightPreviewState>;

bool timedOut(const std::exception& failure) {
    return QString::fromUtf8(failure.what()) == kTimedOut;
}

// Asks for the headers only and reads a single redirect step; a target that redirects again is not
// followed.
QCoro::Task<std::optional<QString>> resolveTikTokShortUrl(Shared shared, QString url) {
    if (!shared->client)
        co_return std::nullopt;
    QNetworkRequest request = shared->apiRequest(QUrl(url));
    // Qt 6 follows redirects by default, which would hide the status and the Location header read
    // below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    try {
        const BoundedHttpAnswer answer =
            co_await boundedHttpHead(*shared->client, *shared->timers, request, shared->limits(0));
        static const QList<int> redirects{301, 302, 303, 307, 308};
        if (!redirects.contains(answer.status) || answer.location.trimmed().isEmpty())
            co_return std::nullopt;
        const Uri target = Uri::parse(QString::fromUtf8(answer.location.trimmed()));
        // Puts the target together without its query and fragment, so "/@user/video/123?x=1"
        // becomes "/@user/video/123".
        QString rebuilt = target.scheme() + u"://"_s;
        if (!target.userInfo().isEmpty())
            rebuilt += target.userInfo() + u'@';
        rebuilt += target.authorityHost();
        if (target.port())
            rebuilt += u':' + QString::number(*target.port());
        co_return rebuilt + target.path();
    } catch (const std::exception& failure) {
        // A timeout stays silent here because fetchOEmbed logs the failed resolution whatever its
        // cause.
        if (!timedOut(failure))
            appLogger().debug(u"[oEmbed] TikTok redirect resolve error: "_s + QString::fromUtf8(failure.what()));
    }
    co_return std::nullopt;
}

// Races the photo fetcher against the deadline. The fetcher is a callback without the limits of
// the bounded requests, so the latch opens on whichever comes first, its end or the timer.
QCoro::Task<std::optional<VideoPreview>> fetchTikTokPhotoPreview(Shared shared, QString url) {
    if (!shared->options.photoFetcher)
        co_return std::nullopt;
    AsyncValue<VideoPreview> running(shared->options.photoFetcher(url));
    auto gate = std::make_shared<Latch>();
    QObject::connect(&running.settled(), &FlightSignal::done, gate.get(), &Latch::open);
    // The timer's callback holds the latch weakly, so firing after this coroutine has ended does
    // nothing.
    const std::weak_ptr<Latch> weakGate = gate;
    const auto deadline = shared->timers->singleShot(LightweightPreviewService::kTimeout, [weakGate] {
        if (const auto open = weakGate.lock())
            open->open();
    });
    // A fetch that settled before the connection was made has already sent its signal; without
    // this check the wait would last until the deadline.
    if (!running.isLoading())
        gate->open();
    co_await gate->wait();
    // Still loading after the gate opened means the timer opened it.
    if (running.isLoading()) {
        appLogger().debug(u"[TikTokPhotoPreview] timeout fetching "_s + url);
        co_return std::nullopt;
    }
    if (const std::exception_ptr error = running.error()) {
        appLogger().debug(u"[TikTokPhotoPreview] error: "_s + LogError(error).text());
        co_return std::nullopt;
    }
    co_return running.value();
}

// Two addresses are kept apart: url is the one the endpoint is asked about, found.rawUrl the one
// the preview reports. For a short link the first becomes the resolved target, while the second
// stays what the caller gave.
QCoro::Task<std::optional<VideoPreview>> fetchOEmbed(Shared shared, UrlClassification found) {
    const PreviewEndpoints& endpoints = shared->options.endpoints;
    QString url = found.rawUrl;
    if (isTikTokShortLink(url)) {
        const std::optional<QString> resolved = co_await resolveTikTokShortUrl(shared, url);
        if (!resolved) {
            appLogger().debug(u"[oEmbed] TikTok short URL redirect resolution failed: "_s + url);
            co_return std::nullopt;
        }
        // The short address does not tell a photo post from a video, so the target is classified
        // again and a photo post leaves for the photo fetcher.
        const UrlClassification target = shared->classifier.classify(*resolved);
        if (isTikTokPhotoPost(target)) {
            std::optional<VideoPreview> photo = co_await fetchTikTokPhotoPreview(shared, *resolved);
            if (photo)
                photo->rawUrl = found.rawUrl;
            co_return photo;
        }
        UrlClassification kept = target;
        kept.rawUrl = found.rawUrl;
        found = kept;
        url = *resolved;
    }
    const std::optional<QUrl> endpoint = oEmbedEndpoint(found.platform, endpoints);
    // Tested after the short link's await, since dispose() may have run in the meantime.
    if (!endpoint || !shared->client)
        co_return std::nullopt;
    QUrl request = *endpoint;
    // The address is encoded first so that an "&" inside it becomes "%26" and does not end the url
    // parameter.
    QString query = u"url="_s + Uri::encodeQueryComponent(url);
    // parseOEmbedAnswer reads only JSON, so these two are asked for it by name.
    if (found.platform == VideoPlatform::youtube || found.platform == VideoPlatform::soundcloud)
        query += u"&format=json"_s;
    request.setQuery(query, QUrl::StrictMode);
    try {
        // 2 << 20 is 2097152 bytes, the cap on the answer's size.
        const BoundedHttpAnswer answer = co_await boundedHttpGet(*shared->client, *shared->timers,
                                                                 shared->apiRequest(request), shared->limits(2 << 20));
        if (answer.status != 200) {
            appLogger().debug(u"[oEmbed] "_s + name(found.platform) + u" returned "_s + QString::number(answer.status)
                              + u" for "_s + url);
            co_return std::nullopt;
        }
        co_return parseOEmbedAnswer(answer.body, found, endpoints);
    } catch (const std::exception& failure) {
        if (timedOut(failure))
            appLogger().debug(u"[oEmbed] timeout fetching "_s + url);
        else
            appLogger().debug(u"[oEmbed] error: "_s + QString::fromUtf8(failure.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> fetchOgImage(Shared shared, QString address) {
    const QUrl page(address);
    // QUrl lowers the scheme while parsing, so "HTTPS" passes this exact comparison too.
    if ((page.scheme() != "http"_L1 && page.scheme() != "https"_L1) || !shared->client)
        co_return std::nullopt;
    QNetworkRequest request(page);
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 "
                                       "(KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36");
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setRawHeader("Accept-Language", "en-US,en;q=0.9");
    // A redirect to another scheme would leave the web.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    try {
        // One limit over head and body together.
        const BoundedHttpAnswer answer =
            co_await boundedHttpGet(*shared->client, *shared->timers, request,
                                    shared->limits(LightweightPreviewService::kMaxPageBytes));
        if (answer.status != 200) {
            appLogger().debug(u"[OgImage] "_s + address + u" returned "_s + QString::number(answer.status));
            co_return std::nullopt;
        }
        co_return LightweightPreviewService::parseOgImageFromHtml(decodedPage(answer.body, answer.contentType));
    } catch (const std::exception& failure) {
        if (timedOut(failure))
            appLogger().debug(u"[OgImage] timeout fetching "_s + address);
        else
            appLogger().debug(u"[OgImage] error: "_s + QString::fromUtf8(failure.what()));
    }
    co_return std::nullopt;
}

// The order matters: photo posts must leave before the oEmbed test, and the page is fetched only
// when no thumbnail can be guessed.
QCoro::Task<VideoPreview> fetchFor(Shared shared, QString url) {
    const PreviewEndpoints& endpoints = shared->options.endpoints;
    const UrlClassification found = shared->classifier.classify(url);
    const VideoPreview minimal = fallbackPreview(found, endpoints);
    // Ends here without a request.
    if (found.urlType == UrlType::notUrl || found.urlType == UrlType::unknown)
        co_return minimal;
    if (isTikTokPhotoPost(found)) {
        std::optional<VideoPreview> photo = co_await fetchTikTokPhotoPreview(shared, found.rawUrl);
        co_return photo.value_or(minimal);
    }
    const std::optional<QString> guess = thumbnailGuess(found, endpoints);
    static const QList<VideoPlatform> oEmbedSites{VideoPlatform::youtube, VideoPlatform::tiktok,
                                                  VideoPlatform::twitter, VideoPlatform::reddit,
                                                  VideoPlatform::vimeo, VideoPlatform::dailymotion,
                                                  VideoPlatform::soundcloud};
    if (found.urlType == UrlType::video && oEmbedSites.contains(found.platform)) {
        std::optional<VideoPreview> answered = co_await fetchOEmbed(shared, found);
        if (answered) {
            // The guess wins over the image the answer named, for Vimeo as well as YouTube. Other
            // platforms have no guess and keep the answer's image.
            if (guess)
                answered->thumbnailUrl = guess;
            co_return *answered;
        }
    }
    // Reached when oEmbed gave nothing, and also by addresses that are not videos but carry an id,
    // such as a YouTube one of another kind.
    if (guess) {
        VideoPreview guessed = minimal;
        guessed.thumbnailUrl = guess;
        co_return guessed;
    }
    static const QList<VideoPlatform> pageSites{VideoPlatform::pinterest, VideoPlatform::bilibili,
                                                VideoPlatform::linkedin, VideoPlatform::threads};
    if (found.urlType == UrlType::video && pageSites.contains(found.platform)) {
        if (const std::optional<QString> image = co_await fetchOgImage(shared, found.rawUrl)) {
            VideoPreview pictured = minimal;
            pictured.thumbnailUrl = image;
            co_return pictured;
        }
    }
    co_return minimal;
}

} // namespace

LightweightPreviewService::LightweightPreviewService(std::unique_ptr<QNetworkAccessManager> client,
                                                     std::shared_ptr<TimerSource> timers, Options options)
    : m_shared(std::make_shared<LightweightPreviewState>(LightweightPreviewState{std::move(client), std::move(timers), std::move(options), {}})) {}

LightweightPreviewService::~LightweightPreviewService() = default;

// Not a coroutine itself: it hands a copy of the pointer to fetchFor, so the task does not depend
// on this object staying alive.
QCoro::Task<VideoPreview> LightweightPreviewService::fetchPreview(QString url) {
    return fetchFor(m_shared, std::move(url));
}

// Only the client goes. Guessed thumbnails need no request and still come, and the photo fetcher
// is a separate callback this does not touch.
void LightweightPreviewService::dispose() {
    m_shared->client.reset();
}

// The two patterns cover both orders of the attributes, and "[^>]+" keeps a match inside one tag.
// The whole page is searched for property-first tags before any content-first one, so the former
// wins even when it stands later.
std::optional<QString> LightweightPreviewService::parseOgImageFromHtml(const QString& html) {
    static const QList<QRegularExpression> patterns{
        QRegularExpression(u"<meta[^>]+property=[\"']og:image[\"'][^>]+content=[\"']([^\"']+)[\"']"_s,
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"<meta[^>]+content=[\"']([^\"']+)[\"'][^>]+property=[\"']og:image[\"']"_s,
                           QRegularExpression::CaseInsensitiveOption),
    };
    for (const QRegularExpression& pattern : patterns) {
        const QString value = pattern.match(html).captured(1);
        // Without a match captured(1) is empty, so this test covers that case as well.
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

} // namespace korvel
