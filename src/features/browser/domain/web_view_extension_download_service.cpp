/*
 * Answers a page's request for the downloadable media of the post it shows, as JSON and as the
 * script that delivers that JSON. A text message is parsed within limits and then joins the path
 * of a parsed one, where its token, id and type are checked before anything is resolved.
 * platformCatalog() then ties the request to the active page and passes it to the TikTok or the
 * Facebook catalog. Refusals are thrown from any depth and become an answer in one place,
 * handle(), so the methods below it need no error results of their own.
 */
#include "features/browser/domain/web_view_extension_download_service.h"

#include "core/logging/app_logger.h"
#include "core/utils/bounded_json.h"
#include "core/utils/url/safe_uri.h"
#include "core/utils/url/url_normalizer.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace korvel {

namespace {

// The message is first measured in UTF-16 units, each of which takes at most 3 bytes in UTF-8.
// Four times the character limit therefore leaves room for any text that passed that check.
constexpr JsonLimits requestLimits{WebViewExtensionDownloadService::maxRequestCharacters * 4,
                                   WebViewExtensionDownloadService::maxRequestDepth};

// A request refused with its code; the code is the answer's error.
class RequestRefused final : public std::runtime_error {
public:
    explicit RequestRefused(const char* code) : std::runtime_error(code) {}
};

// Fits "/@name/video/12345" and "/@name/photo/12345/", but not an id of four digits.
const QRegularExpression& tiktokPostPath() {
    static const QRegularExpression pattern(QStringLiteral("^/@[^/]+/(?:video|photo)/\\d{5,32}/?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Fits "/reel/1", "/watch", "/name/videos/1" and "/share/v/abc". The path of "/watch" names no
// video, so facebookCatalog() also checks its query.
const QRegularExpression& facebookVideoPath() {
    static const QRegularExpression pattern(
        QStringLiteral("^/(?:reel/\\d+|watch/?|[^/]+/videos/\\d+|share/[rv]/[^/]+)/?$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// hasMatch() is true for a match anywhere in the text, so a pattern used here must bring its own ^
// and $.
bool fits(const QRegularExpression& pattern, const QString& text) {
    return pattern.match(text).hasMatch();
}

// __cxa_demangle returns memory from malloc, hence std::free as the deleter. If it fails, the
// undecoded type name is used.
QString typeName(const std::exception& error) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : typeid(error).name());
}

// The detail a log may hold: the messages of our own failures, the type of any other.
QString safeDetail(const std::exception& error) {
    // The message of any other exception is text from elsewhere and may quote an address or a
    // reply, so just its type is named.
    QString detail = dynamic_cast<const RequestRefused*>(&error) || dynamic_cast<const PlatformCatalogFailure*>(&error)
                         ? QString::fromStdString(error.what())
                         : typeName(error);
    // 237 characters and three dots make exactly 240.
    if (detail.size() > 240)
        detail = detail.left(237) + QStringLiteral("...");
    return detail;
}

// A missing key is none, but a value that is no string, null included, throws. That is no
// RequestRefused, so handle() answers it with its general code.
std::optional<QString> textMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    if (!found->is_string())
        throw std::invalid_argument(key);
    return jsonString(*found);
}

// These lists hold lower-case names without a dot, so an extension must be lowered before it is
// looked up.
const QStringList videoExtensions{QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mkv"),
                                  QStringLiteral("mov"), QStringLiteral("avi")};
const QStringList audioExtensions{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"),
                                  QStringLiteral("opus"), QStringLiteral("ogg"), QStringLiteral("wav"),
                                  QStringLiteral("flac")};
const QStringList imageExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                  QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp"),
                                  QStringLiteral("tiff"), QStringLiteral("avif"), QStringLiteral("heic")};

// The key stays in the answer with a null, unlike the optional numbers of an entry, which are left
// out when unknown.
Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(toStdString(*text)) : Json(nullptr);
}

Json catalog(const char* platform, const std::optional<QString>& title, const std::optional<QString>& thumbnail,
             Json sources, Json images) {
    return Json{{"type", "PlatformCatalog"}, {"platform", platform}, {"title", textOrNull(title)},
                {"thumbnail", textOrNull(thumbnail)}, {"sources", std::move(sources)}, {"images", std::move(images)}};
}

// Expects the extension lowered and from the video or audio list: whatever is not audio is
// described as video. The item's index makes the format id, so index 3 gives "tiktok-direct-3".
Json tiktokSource(const GalleryDlItem& item, const QString& extension) {
    const bool audio = audioExtensions.contains(extension);
    const QString label = item.label ? item.label->trimmed() : QString();
    Json entry{{"url", toStdString(item.url)},
               {"recipeKind", "direct"},
               {"formatId", "tiktok-direct-" + std::to_string(item.index)},
               {"label", toStdString(!label.isEmpty() ? label
                                                      : (audio ? QStringLiteral("Original audio")
                                                               : QStringLiteral("TikTok video")))},
               {"mimeType", audio ? (extension == u"mp3" ? "audio/mpeg" : "audio/mp4") : "video/mp4"},
               {"hasVideo", !audio},
               {"hasAudio", true}};
    if (item.filesize)
        entry["sizeBytes"] = *item.filesize;
    if (item.width)
        entry["width"] = *item.width;
    if (item.height)
        entry["height"] = *item.height;
    if (item.filename)
        entry["suggestedFilename"] = toStdString(*item.filename);
    // The answer reaches every script of the page: no credential goes with it.
    static const QStringList secret{QStringLiteral("cookie"), QStringLiteral("authorization"),
                                    QStringLiteral("proxy-authorization"), QStringLiteral("set-cookie"),
                                    QStringLiteral("x-csrf-token"), QStringLiteral("x-auth-token")};
    Json headers = Json::object();
    // Header names ignore case, so they are lowered for the lookup and copied as they came:
    // "Cookie" is dropped, "Referer" is kept.
    for (const auto& [name, value] : item.headers) {
        if (!secret.contains(name.toLower()))
            headers[toStdString(name)] = toStdString(value);
    }
    // The headers key exists only when at least one header is left.
    if (!headers.empty())
        entry["headers"] = std::move(headers);
    if (audio)
        entry["isOriginalAudio"] = true;
    return entry;
}

} // namespace

WebViewExtensionDownloadService::WebViewExtensionDownloadService(std::shared_ptr<PlatformCatalogSources> sources,
                                                                 SiteDomains domains)
    : m_sources(std::move(sources))
    , m_domains(std::move(domains)) {
    // Refused at construction, since the catalogs use the sources without a null check.
    if (!m_sources)
        throw std::invalid_argument("WebViewExtensionDownloadService: the catalog sources are required");
}

namespace {

// ASCII-only JSON text as a script string literal: it holds no control
// character, line separator or other non-ASCII text, so only its
// backslashes and quotes need escaping, and "</" cannot close a script element.
std::string scriptLiteralOf(const std::string& text) {
    std::string literal;
    // Room for the two quotes and for one escape in every eight characters; the string still grows
    // if there are more.
    literal.reserve(text.size() + text.size() / 8 + 2);
    literal += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The text "</a" is written as "<\/a", which a script reads back as "</a". A slash after
        // any other character stays as it is.
        if (c == '\\' || c == '"')
            literal += '\\';
        else if (c == '/' && i > 0 && text[i - 1] == '<')
            literal += '\\';
        literal += c;
    }
    literal += '"';
    return literal;
}

} // namespace

QString WebViewExtensionDownloadService::resultScript(const Json& answer) {
    return QStringLiteral("document.dispatchEvent(new CustomEvent('__korvel_inapp_download_result', {detail: ") +
           QString::fromLatin1(scriptLiteralOf(answer.dump(-1, ' ', /*ensure_ascii=*/true))) +
           QStringLiteral("}));");
}

QString WebViewExtensionDownloadService::resultScript(const Json& answer, const QStringList& requestIds) {
    // The answer is written once; each id is put in front of the rest of it,
    // in the answer's own key order.
    Json rest = answer;
    // The id is taken out because the script adds one for each event; left in, the key would
    // appear twice.
    rest.erase("requestId");
    const std::string text = rest.dump(-1, ' ', true);
    // Drops the opening brace and puts a comma there: {"ok":true} becomes ,"ok":true} and follows
    // {"requestId":"...". An answer with nothing else is "{}", of size 2, and needs only the
    // closing brace.
    const std::string tail = text.size() > 2 ? ',' + text.substr(1) : std::string("}");
    Json ids = Json::array();
    // The ids travel as a JSON array inside a string literal, so quotes or backslashes in them
    // can't end the script's string.
    for (const QString& id : requestIds)
        ids.push_back(toStdString(id));
    return QStringLiteral("(() => { const tail = ") + QString::fromLatin1(scriptLiteralOf(tail)) +
           QStringLiteral("; for (const id of JSON.parse(") +
           QString::fromLatin1(scriptLiteralOf(ids.dump(-1, ' ', true))) +
           QStringLiteral(")) document.dispatchEvent(new CustomEvent('__korvel_inapp_download_result', "
                          "{detail: '{\"requestId\":' + JSON.stringify(id) + tail})); })();");
}

// Has the same requestId and ok keys as a successful answer, with error in place of value.
Json WebViewExtensionDownloadService::refusal(const QString& requestId, const QString& code) {
    return Json{{"requestId", toStdString(requestId)}, {"ok", false}, {"error", toStdString(code)}};
}

bool WebViewExtensionDownloadService::onSite(const QString& host, const QString& domain) const {
    const QString lower = host.toLower();
    const QString site = domain.toLower();
    return lower == site || lower.endsWith(u'.' + site);
}

// Gives the address under which a page is compared and resolved. Only a TikTok post with an
// image_index changes: "/@a/photo/12345?image_index=2&x=1#y" becomes "/@a/photo/12345?x=1". Any
// other valid address comes back as it was, fragment included, and an invalid one gives none.
std::optional<QString> WebViewExtensionDownloadService::canonicalBoundPage(const QString& url) const {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    const std::optional<Uri> uri = Uri::tryParse(url);
    if (!onSite(parsed.host(), m_domains.tiktok) || !fits(tiktokPostPath(), parsed.path()) || !uri ||
        !SafeUriQuery::hasReadableQuery(*uri))
        return url;
    QUrlQuery query(parsed);
    if (!query.hasQueryItem(QStringLiteral("image_index")))
        return url;
    query.removeAllQueryItems(QStringLiteral("image_index"));
    QUrl bound = parsed.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
    if (!query.isEmpty())
        bound.setQuery(query);
    return bound.toString(QUrl::FullyEncoded);
}

bool WebViewExtensionDownloadService::sameBoundPage(const QString& a, const QString& b) const {
    // The plain comparison settles equal addresses first. The second one lets two addresses of a
    // post match when they differ in image_index alone, and an address that is not valid never
    // matches through it.
    if (UrlNormalizer::same(a, b))
        return true;
    const std::optional<QString> boundA = canonicalBoundPage(a);
    const std::optional<QString> boundB = canonicalBoundPage(b);
    return boundA && boundB && UrlNormalizer::same(*boundA, *boundB);
}

QCoro::Task<Json> WebViewExtensionDownloadService::handle(QString message, std::optional<QString> activePageUrl,
                                                          std::optional<QString> bridgeToken,
                                                          std::optional<QString> youtubeGvsPoToken) {
    // Text that is not JSON gets its code, never the parser's words.
    JsonReading reading{Json(), JsonRefusal::tooLarge};
    if (message.size() <= maxRequestCharacters)
        reading = readBoundedJson(message.toUtf8(), requestLimits);
    if (!reading) {
        appLogger().warning(QStringLiteral("Platform catalog failed {request_invalid}"));
        // No id could be read from such a message, so the answer carries an empty one.
        co_return refusal({}, QStringLiteral("request_invalid"));
    }
    co_return co_await handle(std::move(reading.value), std::move(activePageUrl), std::move(bridgeToken),
                              std::move(youtubeGvsPoToken));
}

QCoro::Task<Json> WebViewExtensionDownloadService::handle(Json message, std::optional<QString> activePageUrl,
                                                          std::optional<QString> bridgeToken,
                                                          std::optional<QString>) {
    QString requestId;
    QString detail;
    // The code for every failure that is not a RequestRefused. Its detail goes to the log, while
    // the page sees just this.
    QString code = QStringLiteral("in_app_handoff_failed");
    try {
        if (!message.is_object())
            throw RequestRefused("request_invalid");
        const auto token = message.find("bridgeToken");
        // The token is checked before the other members are read, so this refusal carries no
        // request id. Without an expected token every message is refused.
        if (!bridgeToken || token == message.end() || !token->is_string() || jsonString(*token) != *bridgeToken)
            throw RequestRefused("bridge_token_invalid");
        const std::optional<QString> id = textMember(message, "requestId");
        const std::optional<QString> type = textMember(message, "type");
        static const QRegularExpression idPattern(QStringLiteral("^[a-f0-9-]{36}$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        // Taken over before the pattern check, so that a refused id still comes back: "abc" is
        // answered with request_id_invalid and requestId "abc".
        if (id)
            requestId = *id;
        if (!id || !fits(idPattern, *id))
            throw RequestRefused("request_id_invalid");
        const auto payload = message.find("payload");
        // A missing type is an empty optional, which equals no text, so it is refused here too.
        if (payload == message.end() || !payload->is_object() || type != QStringLiteral("resolve-platform-catalog"))
            throw RequestRefused("request_type_invalid");
        auto resolving = platformCatalog(*payload, std::move(activePageUrl));
        Json value = co_await std::move(resolving);
        co_return Json{{"requestId", toStdString(requestId)}, {"ok", true}, {"value", std::move(value)}};
    } catch (const RequestRefused& refused) {
        code = QString::fromStdString(refused.what());
        detail = code;
    } catch (const std::exception& error) {
        detail = safeDetail(error);
    }
    // Both catch blocks lead here; a successful request has already returned.
    appLogger().warning(QStringLiteral("Platform catalog failed {") + detail + u'}');
    co_return refusal(requestId, code);
}

QCoro::Task<Json> WebViewExtensionDownloadService::platformCatalog(Json payload, std::optional<QString> activePageUrl) {
    // pageUrl must be the only member, so a payload with an additional key is refused rather than
    // partly read.
    if (payload.size() != 1 || !payload.contains("pageUrl") || !payload["pageUrl"].is_string())
        throw RequestRefused("platform_catalog_request_invalid");
    const QString pageUrl = jsonString(payload["pageUrl"]);
    const QUrl page(pageUrl, QUrl::StrictMode);
    // The page is named twice, by the request and by the browser, and the two must agree: a page
    // can ask for its own catalog only. With no active page nothing matches.
    if (!page.isValid() || page.scheme() != u"https" || !page.userInfo().isEmpty() || page.host().isEmpty() ||
        !activePageUrl || !sameBoundPage(pageUrl, *activePageUrl))
        throw RequestRefused("request_page_mismatch");
    const bool tiktok = onSite(page.host(), m_domains.tiktok);
    if (!tiktok && !onSite(page.host(), m_domains.facebook))
        throw RequestRefused("platform_catalog_page_unsupported");
    // The address has passed the validity check above, so the fallback to pageUrl is a formality.
    const QString catalogUrl = canonicalBoundPage(pageUrl).value_or(pageUrl);
    if (!tiktok)
        co_return co_await facebookCatalog(catalogUrl);
    // canonicalBoundPage() returns a TikTok address that is no post unchanged, so the path still
    // has to be checked, for example to refuse a profile page.
    if (!fits(tiktokPostPath(), QUrl(catalogUrl).path()))
        throw RequestRefused("platform_catalog_page_unsupported");
    co_return co_await tiktokCatalog(catalogUrl);
}

QCoro::Task<Json> WebViewExtensionDownloadService::tiktokCatalog(QString url) {
    // Held by the coroutine, so the sources live through both lookups.
    const std::shared_ptr<PlatformCatalogSources> resolvers = m_sources;
    std::optional<GalleryDlInfo> post;
    QString primary;
    try {
        post = co_await resolvers->tiktokPost(url);
    } catch (const std::exception& error) {
        // co_await is not allowed inside a catch block, so only the reason is kept here and the
        // fallback runs after it.
        primary = safeDetail(error);
    }
    if (!post) {
        appLogger().warning(QStringLiteral("TikTok primary catalog unavailable {reason: ") + primary + u'}');
        QString embed;
        try {
            post = co_await resolvers->tiktokEmbed(url);
        } catch (const std::exception& error) {
            embed = safeDetail(error);
        }
        // The failure names both reasons. It is no RequestRefused, so handle() logs them and
        // answers with its general code.
        if (!post)
            throw PlatformCatalogFailure(QStringLiteral("primary=") + primary + QStringLiteral(", embed=") + embed);
        appLogger().info(QStringLiteral("TikTok embed fallback catalog resolved"));
    }
    // The post's id, the last part of the path: "/@a/photo/12345/" gives "12345", as the empty
    // part after the final slash is skipped. Each image carries it as its groupId.
    const QStringList segments = QUrl(url).path().split(u'/', Qt::SkipEmptyParts);
    const QString group = segments.isEmpty() ? QString() : segments.last();
    Json sources = Json::array();
    Json images = Json::array();
    int videos = 0;
    // The limit counts the post's items before they are sorted by kind, so items with an unknown
    // extension use it up as well.
    for (const GalleryDlItem& item : post->items.mid(0, maxCatalogItems)) {
        const QString extension = item.extension.toLower();
        if (imageExtensions.contains(extension)) {
            // Counts images alone, so the indexes run from 0 without gaps even when the post's
            // audio lies between them. Labels start at 1: index 0 is "Image 1".
            const int index = int(images.size());
            // The extension also names the type, as in "image/png", except that "jpg" has to
            // become "image/jpeg".
            Json image{{"url", toStdString(item.url)},
                       {"extension", toStdString(extension)},
                       {"mimeType", extension == u"jpg" ? std::string("image/jpeg") : "image/" + toStdString(extension)},
                       {"index", index},
                       {"label", "Image " + std::to_string(index + 1)},
                       {"groupId", toStdString(group)}};
            if (item.width)
                image["width"] = *item.width;
            if (item.height)
                image["height"] = *item.height;
            images.push_back(std::move(image));
        } else if (videoExtensions.contains(extension) || audioExtensions.contains(extension)) {
            // Audio is not counted; the log line below gets it by subtracting the videos from all
            // sources.
            videos += videoExtensions.contains(extension) ? 1 : 0;
            sources.push_back(tiktokSource(item, extension));
        }
    }
    // A post that has items still ends here when none of them has a known extension.
    if (sources.empty() && images.empty())
        throw RequestRefused("platform_catalog_empty");
    appLogger().info(QStringLiteral("TikTok platform catalog resolved {videos: %1, audio: %2, images: %3}")
                         .arg(videos)
                         .arg(int(sources.size()) - videos)
                         .arg(images.size()));
    co_return catalog("tiktok", post->title, post->thumbnail, std::move(sources), std::move(images));
}

QCoro::Task<Json> WebViewExtensionDownloadService::facebookCatalog(QString url) {
    const QUrl page(url);
    if (!fits(facebookVideoPath(), page.path()))
        throw RequestRefused("platform_catalog_page_unsupported");
    // Such a path doesn't say which video is meant, so the query must, with a v of 5 to 32 digits.
    // Without a v the text stays empty and is refused.
    if (page.path().toLower().startsWith(u"/watch")) {
        static const QRegularExpression videoId(QStringLiteral("^\\d{5,32}$"));
        const std::optional<Uri> uri = Uri::tryParse(url);
        QString v;
        for (const auto& [key, value] : uri ? SafeUriQuery::safeQueryParameters(*uri) : QueryMap()) {
            if (key == u"v")
                v = value;
        }
        if (!fits(videoId, v))
            throw RequestRefused("platform_catalog_page_unsupported");
    }
    const std::shared_ptr<PlatformCatalogSources> sources = m_sources;
    // Picks the lane with the lower load, and the first when they are equal: loads of 1 and 0
    // choose the second. Pages refused above never reach a lane.
    AsyncQueue& lane = m_extractionLanes[0].load() <= m_extractionLanes[1].load() ? m_extractionLanes[0]
                                                                                  : m_extractionLanes[1];
    // The turn is a local of the coroutine, so it is kept during the extraction and given up on a
    // return and on an exception alike.
    const AsyncQueue::Turn turn = co_await lane.enter();
    const YtDlpVideoInfo info = co_await sources->facebookPage(url);
    // One letter or digit and up to 79 more characters, 80 in all. An id can't begin with a dash,
    // and a joined one such as "137+140" doesn't fit.
    static const QRegularExpression formatIdPattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,79}$"));
    Json entries = Json::array();
    int withVideo = 0;
    for (const YtDlpFormat& format : info.formats) {
        const QString id = format.formatId.trimmed();
        const QString extension = format.ext.toLower();
        if (!fits(formatIdPattern, id) ||
            (extension != u"mp4" && extension != u"m4a" && extension != u"webm"))
            continue;
        // "none" says there is no video. A missing video codec says so only beside a real audio
        // codec: with acodec "mp4a" the format counts as audio. If both codecs are missing,
        // neither test holds and the format counts as having both.
        const bool noVideo = format.vcodec == QStringLiteral("none") ||
                             (!format.vcodec && format.acodec && *format.acodec != u"none");
        const bool noAudio = format.acodec == QStringLiteral("none") ||
                             (!format.acodec && format.vcodec && *format.vcodec != u"none");
        if (noVideo && noAudio)
            continue;
        // An unknown height becomes 0, which gives "SD" and the format's own quality label. A
        // height of 720 gives "HD - 720p", and 480 gives "SD - 480p".
        const int height = format.height.value_or(0);
        const QString kind = noVideo ? QStringLiteral("Audio") : (height < 720 ? QStringLiteral("SD") : QStringLiteral("HD"));
        const QString quality = !noVideo && height >= 1 ? QString::number(height) + u'p' : format.qualityLabel();
        const bool webm = extension == u"webm";
        // The url is that of the page, not of a media file, and is the same in every entry; the
        // formatId tells them apart.
        Json entry{{"url", toStdString(url)},
                   {"recipeKind", "ytdlp"},
                   {"formatId", toStdString(id)},
                   {"label", toStdString(kind + QStringLiteral(" - ") + quality)},
                   {"mimeType", noVideo ? (webm ? "audio/webm" : "audio/mp4") : (webm ? "video/webm" : "video/mp4")},
                   {"hasVideo", !noVideo},
                   {"hasAudio", !noAudio}};
        // Each of these keys is added only when its value is known, so a reader must expect any of
        // them to be missing.
        if (format.width)
            entry["width"] = *format.width;
        if (format.height)
            entry["height"] = *format.height;
        if (format.fps)
            entry["fps"] = *format.fps;
        if (format.fileSize)
            entry["sizeBytes"] = *format.fileSize;
        if (format.vcodec)
            entry["videoCodec"] = toStdString(*format.vcodec);
        if (format.acodec)
            entry["audioCodec"] = toStdString(*format.acodec);
        if (format.abr)
            entry["audioBitrateKbps"] = *format.abr;
        if (noVideo)
            entry["audioTrackId"] = toStdString(id);
        withVideo += noVideo ? 0 : 1;
        entries.push_back(std::move(entry));
    }
    // Audio entries alone are not enough: unlike a TikTok post, a page without any video format is
    // refused.
    if (withVideo == 0)
        throw RequestRefused("platform_catalog_empty");
    appLogger().info(QStringLiteral("Facebook platform catalog resolved {video: %1, audio: %2}")
                         .arg(withVideo)
                         .arg(int(entries.size()) - withVideo));
    // An empty title is passed on as none and so becomes null in the answer. The images stay an
    // empty array, which keeps the key present for both platforms.
    co_return catalog("facebook", info.title.isEmpty() ? std::nullopt : std::optional(info.title), info.thumbnail,
                      std::move(entries), Json::array());
}

} // namespace korvel
