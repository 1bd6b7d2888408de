/*
 * Reads a weekly video chart and guesses the user's country, each through one bounded HTTP request
 * followed by a static parser that can be run on its own. The two public coroutines wrap the fetch
 * in runCatching, so a timeout, an oversized answer or a parse error ends as an empty list or no
 * country instead of an exception. The network client is held by reference and must outlive the
 * service and any running request.
 */
#include "features/youtube_search/data/youtube_charts_service.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/logging/stack_trace.h"
#include "core/network/bounded_http_get.h"
#include "core/utils/bounded_json.h"
#include "core/utils/json_fields.h"
#include "features/youtube_search/domain/youtube_urls.h"

#include <QRegularExpression>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr auto kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                            "Gecko) Chrome/122.0 Safari/537.36";
// Bounds the nesting of an accepted answer, and with it the recursion depth of trendingViews.
constexpr int kMaxDepth = 64;

// The region is tidied, not verified: " de " becomes "DE", blank text becomes "US", and "xyz"
// passes as "XYZ".
QString regionCode(const QString& region) {
    const QString code = region.trimmed().toUpper();
    return code.isEmpty() ? u"US"_s : code;
}

// The first chart list met depth first, or null.
const Json* trendingViews(const Json& value) {
    // A list is taken only when the same object also says it is the trending chart. Inside the
    // recursion an empty match is passed over, so that a later, filled list can still be found.
    if (value.is_object()) {
        const Json* views = JsonLenient::optionalArray(value, "videoViews");
        if (views && JsonLenient::optionalText(value, "listType") == u"TRENDING_CHART"_s)
            return views;
        for (const auto& [key, member] : value.items()) {
            if (const Json* found = trendingViews(member); found && !found->empty())
                return found;
        }
    } else if (value.is_array()) {
        for (const Json& element : value) {
            if (const Json* found = trendingViews(element); found && !found->empty())
                return found;
        }
    }
    return nullptr;
}

QString chartTitle(const Json& entry, const QString& id) {
    const Json& title = JsonLenient::memberOrNull(entry, "title");
    if (title.is_string())
        return QString::fromStdString(title.get<std::string>());
    // A title can come in pieces: runs with the texts "Song" and " (Live)" give "Song (Live)".
    // With neither a string nor runs, the id serves as the title.
    const Json* runs = JsonLenient::optionalArray(title, "runs");
    if (!runs)
        return id;
    QString joined;
    for (const Json& run : *runs)
        joined += JsonLenient::textOr(run, "text");
    return joined;
}

std::optional<QString> chartThumbnail(const Json& entry) {
    const Json* thumbnails =
        JsonLenient::optionalArray(JsonLenient::memberOrNull(entry, "thumbnail"), "thumbnails");
    if (!thumbnails || thumbnails->empty())
        return std::nullopt;
    return JsonLenient::optionalText(thumbnails->back(), "url");
}

std::optional<qint64> chartDuration(const Json& entry) {
    const std::optional<double> seconds = JsonLenient::optionalNumber(entry, "videoDuration");
    // Below 9.0e15 a double still holds whole seconds exactly (2^53 is about 9.007e15) and fits
    // qint64, so the cast is well defined; it drops a fraction, turning 215.9 into 215.
    if (!seconds || std::abs(*seconds) >= 9.0e15)
        return std::nullopt;
    return qint64(*seconds);
}

std::optional<YouTubeSearchResult> chartVideo(const Json& entry) {
    const std::optional<QString> id = JsonLenient::optionalText(entry, "id");
    if (!id || id->size() != 11)
        return std::nullopt;
    YouTubeSearchResult video;
    video.id = *id;
    video.url = youTubeWatchUrl(*id);
    video.title = chartTitle(entry, *id);
    // These two reads are strict: a mistyped channel field throws and gives up the whole chart,
    // whereas an unusable title falls back to the id.
    video.channel = JsonFields::optionalText(entry, "channelName");
    video.channelId = JsonFields::optionalText(entry, "externalChannelId");
    video.thumbnail = chartThumbnail(entry);
    video.durationSeconds = chartDuration(entry);
    return video;
}

QCoro::Task<QList<YouTubeSearchResult>>
fetchChart(QNetworkAccessManager& client, std::shared_ptr<TimerSource> timers, QUrl origin, QString region) {
    QUrl url = origin;
    url.setPath(u"/youtubei/v1/browse"_s);
    url.setQuery(u"alt=json&prettyPrint=false"_s);
    QNetworkRequest request(url);
    // A redirect may go to another HTTPS host, but not from HTTPS down to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setRawHeader("Origin", origin.toString(QUrl::RemovePath | QUrl::RemoveQuery).toUtf8());
    request.setRawHeader("User-Agent", kUserAgent);
    const BoundedHttpLimits limits{YouTubeChartsService::kMaxAnswerBytes, YouTubeChartsService::kChartTimeout,
                                   u"Chart request timeout"_s};
    const BoundedHttpAnswer answer = co_await boundedHttpPost(
        client, *timers, request, YouTubeChartsService::chartRequestBody(region), limits);
    // Any status but 200 is logged here and gives an empty chart, so trendingVideos sees it as a
    // success.
    if (answer.status != 200) {
        appLogger().warning(u"[YouTube Charts] HTTP "_s + QString::number(answer.status));
        co_return QList<YouTubeSearchResult>();
    }
    co_return YouTubeChartsService::parseChart(answer.body);
}

QCoro::Task<std::optional<QString>> fetchTrace(QNetworkAccessManager& client,
                                               std::shared_ptr<TimerSource> timers, QUrl origin) {
    QUrl url = origin;
    url.setPath(u"/cdn-cgi/trace"_s);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const BoundedHttpLimits limits{64 << 10, YouTubeChartsService::kTraceTimeout, u"Trace request timeout"_s};
    const BoundedHttpAnswer answer = co_await boundedHttpGet(client, *timers, request, limits);
    if (answer.status != 200)
        co_return std::nullopt;
    co_return YouTubeChartsService::parseTrace(answer.body);
}

} // namespace

const YouTubeChartsService::Origins& YouTubeChartsService::defaultOrigins() {
    static const Origins origins{QUrl(u"https://charts.youtube.com"_s),
                                 QUrl(u"https://www.cloudflare.com"_s)};
    return origins;
}

YouTubeChartsService::YouTubeChartsService(QNetworkAccessManager& client, std::shared_ptr<TimerSource> timers,
                                           Origins origins)
    : m_client(client)
    , m_timers(std::move(timers))
    , m_origins(std::move(origins)) {}

QByteArray YouTubeChartsService::chartRequestBody(const QString& region) {
    const QString code = regionCode(region);
    // Json keeps its keys in the order written.
    Json client;
    client["clientName"] = "WEB_MUSIC_ANALYTICS";
    client["clientVersion"] = "2.0";
    client["hl"] = "en";
    // The country goes in twice, in capitals here and in small letters in the query text below:
    // "DE" and "de".
    client["gl"] = code.toStdString();
    client["theme"] = "MUSIC";
    Json body;
    body["context"]["client"] = client;
    body["browseId"] = "FEmusic_analytics_charts_home";
    body["query"] = (u"perspective=CHART_HOME&chart_params_country_code="_s + code.toLower() +
                     u"&chart_params_chart_type=VIDEO&chart_params_period_type=WEEKLY"_s)
                        .toStdString();
    return QByteArray::fromStdString(body.dump());
}

QList<YouTubeSearchResult> YouTubeChartsService::parseChart(const QByteArray& body) {
    const Json answer = parseBoundedJson(body, {kMaxAnswerBytes, kMaxDepth});
    JsonFields::requireObject(answer, u"the chart answer"_s);
    QList<YouTubeSearchResult> videos;
    const Json* views = trendingViews(answer);
    if (!views)
        return videos;
    for (const Json& entry : *views) {
        // The limit counts accepted videos, not entries read, so entries without a usable id do
        // not use it up.
        if (videos.size() == kMaxVideos)
            break;
        if (std::optional<YouTubeSearchResult> video = entry.is_object() ? chartVideo(entry) : std::nullopt)
            videos.append(std::move(*video));
    }
    return videos;
}

std::optional<QString> YouTubeChartsService::parseTrace(const QByteArray& body) {
    // The two-character break stands first so that a Windows line end splits once and not twice.
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    for (const QString& line : QString::fromUtf8(body).split(lineBreak)) {
        if (!line.startsWith(u"loc="_s))
            continue;
        // "loc=de" gives "DE"; a value that is not two characters long is passed over and the next
        // lines are still tried.
        const QString code = line.mid(4).trimmed().toUpper();
        if (code.size() == 2)
            return code;
    }
    return std::nullopt;
}

QCoro::Task<QList<YouTubeSearchResult>> YouTubeChartsService::trendingVideos(QString region) const {
    QNetworkAccessManager* client = &m_client;
    // The lambda captures values and a pointer to the client, not this, so the request does not
    // depend on the service once it has started.
    auto fetching = runCatching<QList<YouTubeSearchResult>>(
        [client, timers = m_timers, origin = m_origins.charts, region = regionCode(region)]() {
            return fetchChart(*client, timers, origin, region);
        });
    const Result<QList<YouTubeSearchResult>> result = co_await std::move(fetching);
    if (result.isSuccess())
        co_return result.dataOrThrow();
    appLogger().error(u"[YouTube Charts] failed"_s, LogError(result.exceptionOrNull()), currentStackTrace());
    co_return QList<YouTubeSearchResult>();
}

QCoro::Task<std::optional<QString>> YouTubeChartsService::detectRegion() const {
    QNetworkAccessManager* client = &m_client;
    auto fetching =
        runCatching<std::optional<QString>>([client, timers = m_timers, origin = m_origins.trace]() {
            return fetchTrace(*client, timers, origin);
        });
    const Result<std::optional<QString>> result = co_await std::move(fetching);
    // Unlike the chart's, a failure here leaves no log line; the caller just gets no country.
    co_return result.isSuccess() ? result.dataOrThrow() : std::nullopt;
}

} // namespace korvel
