/*
 * Searches YouTube through yt-dlp and turns the answers into one result type. Keyword, page and
 * channel searches go through the native engine under a time limit and arrive as DTOs; the
 * trending list runs the yt-dlp program itself and parses its JSON lines. The public searches
 * capture what they need by value and run under runCatching, so faults in a run reach the caller
 * as a failed Result. Tool secrets are handled by a private-file owner that lives in the running
 * coroutine until the answer is in.
 */
#include "features/youtube_search/data/youtube_search_repository.h"

#include "bridge/engine_api_source.h"
#include "bridge/engine_lib_api.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/await_within.h"
#include "core/utils/bounded_json.h"
#include "core/utils/json_fields.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"
#include "core/utils/required_port.h"
#include "features/youtube_search/domain/youtube_urls.h"
#include "features/ytdlp/data/ytdlp/ytdlp_private_file.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;
using Results = QList<YouTubeSearchResult>;

// A count above the qint64 maximum, such as 2^63, would turn negative in the cast, so it is
// treated as unknown.
std::optional<qint64> unsignedCount(const std::optional<uint64_t>& value) {
    if (!value || *value > uint64_t(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(*value);
}

// Counts and lengths below zero mean nothing; they are left out.
std::optional<qint64> nonNegative(std::optional<qint64> value) {
    return value && *value >= 0 ? value : std::nullopt;
}

std::optional<QDateTime> fromEpochSeconds(std::optional<qint64> seconds) {
    // QDateTime holds about ±292 million years; beyond that a count is noise.
    constexpr qint64 kLimit = 1LL << 50;
    // 2^50 seconds is about 35.7 million years. In milliseconds, as QDateTime counts, it is about
    // 1.13e18, well below the qint64 maximum of about 9.22e18, so the conversion cannot overflow.
    if (!seconds || *seconds > kLimit || *seconds < -kLimit)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
}

std::optional<QString> bestThumbnail(const Json& object) {
    if (std::optional<QString> thumbnail = JsonFields::optionalText(object, "thumbnail"))
        return thumbnail;
    const Json* list = JsonFields::optionalArray(object, "thumbnails");
    if (!list || list->empty())
        return std::nullopt;
    std::vector<const Json*> entries;
    // An entry that is no object throws, and parseSingleResult then drops the whole line. The
    // pointers refer into the parsed value, which must outlive the sort.
    for (const Json& entry : *list)
        entries.push_back(&JsonFields::requireObject(entry, u"thumbnail entry"_s));
    // Highest preference first, a missing one counting as 0: of -10, none and -5 the entry without
    // a preference wins. The stable sort keeps the listed order among equals, so a tie goes to the
    // earliest.
    std::stable_sort(entries.begin(), entries.end(), [](const Json* a, const Json* b) {
        return JsonFields::optionalWholeNumber(*a, "preference").value_or(0) >
               JsonFields::optionalWholeNumber(*b, "preference").value_or(0);
    });
    return JsonFields::optionalText(*entries.front(), "url");
}

QString pageUrlFor(const Json& object, const QString& id) {
    // An address in the line wins, "url" before "webpage_url". Only without either is one built
    // from the id: a "PL" id of a playlist or tab gives a playlist page, a "UC" id of a tab gives
    // a channel page, and anything else is taken as a video.
    if (std::optional<QString> url = JsonFields::optionalText(object, "url"))
        return *url;
    if (std::optional<QString> url = JsonFields::optionalText(object, "webpage_url"))
        return *url;
    const bool tab = JsonFields::optionalText(object, "ie_key") == u"YoutubeTab"_s;
    const bool playlist = JsonFields::optionalText(object, "_type") == u"playlist"_s || tab;
    if (playlist && id.startsWith(u"PL"_s))
        return youTubeUrl(u"/playlist"_s, u"list"_s, id);
    if (tab && id.startsWith(u"UC"_s))
        return QString::fromLatin1(kYouTubeOrigin) + u"/channel/"_s + id;
    return youTubeWatchUrl(id);
}

template <class First, class Second>
std::optional<QString> firstText(const Json& object, First first, Second second) {
    std::optional<QString> value = JsonFields::optionalText(object, first);
    return value ? value : JsonFields::optionalText(object, second);
}

// Handles one line on its own: a line without an id is dropped silently, and a broken or mistyped
// one is logged and dropped, so neither costs the other results.
std::optional<YouTubeSearchResult> parseSingleResult(const QString& line) {
    try {
        const Json value = parseBoundedJson(line.toUtf8(), kToolOutputJsonLimits);
        const Json& object = JsonFields::requireObject(value, u"the line"_s);
        const QString id = JsonFields::textOr(object, "id");
        if (id.isEmpty())
            return std::nullopt;
        YouTubeSearchResult result;
        result.id = id;
        if (std::optional<QString> thumbnail = bestThumbnail(object))
            result.thumbnail = withHttpsScheme(*thumbnail);
        result.url = pageUrlFor(object, id);
        result.title = JsonFields::textOr(object, "title");
        result.channel = firstText(object, "channel", "uploader");
        result.channelId = firstText(object, "channel_id", "uploader_id");
        result.durationSeconds = nonNegative(JsonFields::optionalWholeNumber(object, "duration"));
        result.viewCount = nonNegative(JsonFields::optionalWholeNumber(object, "view_count"));
        result.uploadDate = JsonFields::optionalText(object, "upload_date");
        result.description = JsonFields::optionalText(object, "description");
        result.liveStatus = JsonFields::optionalText(object, "live_status");
        result.releaseTimestamp =
            fromEpochSeconds(JsonFields::optionalWholeNumber(object, "release_timestamp"));
        result.availability = JsonFields::optionalText(object, "availability");
        return result;
    } catch (const std::exception& error) {
        appLogger().warning(u"[YouTube Search] Failed to parse result: "_s + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

// awaitWithin gives no value when the limit runs out, which becomes an exception here. The timers
// come by reference, so the calling coroutine has to keep its shared pointer until this task ends,
// as both callers do by awaiting it in their own frame.
QCoro::Task<Results> mapped(QCoro::Task<QList<bridge::YouTubeSearchResultDto>> call, TimerSource& timers) {
    const std::optional<QList<bridge::YouTubeSearchResultDto>> answer =
        co_await awaitWithin(timers, YouTubeSearchRepository::kTimeout, std::move(call));
    if (!answer)
        throw PlainException(u"YouTube search timeout"_s);
    Results results;
    results.reserve(answer->size());
    for (const bridge::YouTubeSearchResultDto& dto : *answer)
        results.append(YouTubeSearchRepository::mapNativeSearchDto(dto));
    co_return results;
}

QCoro::Task<Results> runSearch(std::shared_ptr<const bridge::EngineApiSource> engine,
                               std::shared_ptr<TimerSource> timers, bridge::YtdlpToolArgs tool,
                               QString privateFolder, QString query, int count) {
    // A NUL would end the text before yt-dlp sees all of it.
    if (query.contains(QChar(0)))
        throw PlainException(u"The search text contains a NUL character"_s);
    // Has to run before tool is moved into the call. The owner stays in this frame until the
    // awaited call ends; returning the inner task unawaited would release the private file while
    // yt-dlp may still need it.
    const std::unique_ptr<YtDlpPrivateFile> secrets = keepToolSecretsPrivate(tool, privateFolder);
    co_return co_await mapped(engine->api().ytdlpSearchYoutube(std::move(tool), query, uint32_t(count)),
                              *timers);
}

QCoro::Task<Results> runPage(std::shared_ptr<const bridge::EngineApiSource> engine,
                             std::shared_ptr<TimerSource> timers, bridge::YtdlpToolArgs tool,
                             QString privateFolder, QString sourceUrl, int startIndex, int endIndex) {
    const std::unique_ptr<YtDlpPrivateFile> secrets = keepToolSecretsPrivate(tool, privateFolder);
    // searchPage has checked that both indexes are positive, so the unsigned casts keep their
    // values.
    co_return co_await mapped(engine->api().ytdlpSearchYoutubePage(std::move(tool), sourceUrl,
                                                                   uint32_t(startIndex), uint32_t(endIndex)),
                              *timers);
}

// yt-dlp's own refusal, answered as it stands rather than as a failed run.
struct TrendingRefused final : std::exception {
    // A type of its own lets trending tell this case from other failures; the text travels in
    // message because what() is fixed.
    explicit TrendingRefused(QString text) : message(std::move(text)) {}
    const char* what() const noexcept override { return "YouTube trending failed"; }
    QString message;
};

QStringList trendingArguments(const YouTubeSearchRepository::Settings& settings, const bridge::YtdlpToolArgs& tool) {
    // --dump-json prints one JSON object per line, the form parseSearchOutput reads, and
    // --flat-playlist lists the entries without opening each video. With --ignore-errors a bad
    // entry does not stop the rest.
    QStringList arguments{u"--dump-json"_s,       u"--no-download"_s, u"--no-warnings"_s, u"--flat-playlist"_s,
                          u"--ignore-errors"_s,   u"--socket-timeout"_s, u"15"_s,      u"--extractor-retries"_s,
                          u"2"_s,                 u"--playlist-end"_s,   u"30"_s};
    if (settings.jsRuntimePath)
        arguments << u"--js-runtimes"_s << u"deno:"_s + *settings.jsRuntimePath;
    if (settings.cookiesFile)
        arguments << u"--cookies"_s << *settings.cookiesFile;
    // A proxy with credentials arrives as a private configuration file; the
    // user's own configuration must not override what it says.
    if (tool.configFile)
        arguments << u"--ignore-config"_s << u"--config-locations"_s << *tool.configFile;
    if (tool.proxyUrl && !tool.proxyUrl->isEmpty())
        arguments << u"--proxy"_s << *tool.proxyUrl;
    arguments << QString::fromLatin1(kYouTubeOrigin) + u"/hashtag/trending"_s;
    return arguments;
}

QCoro::Task<Results> runTrending(YouTubeSearchRepository::Settings settings, std::optional<QString> proxyUrl) {
    bridge::YtdlpToolArgs tool = settings.toolArgs(std::move(proxyUrl));
    // Must come before the arguments are built, since trendingArguments reads the configuration
    // file and proxy from tool as this call leaves them.
    const std::unique_ptr<YtDlpPrivateFile> secrets = keepToolSecretsPrivate(tool, settings.privateFolder);
    ProcessResult run;
    try {
        run = co_await ProcessHelper::runDirectWithTimeout(settings.ytdlpPath, trendingArguments(settings, tool),
                                                           YouTubeSearchRepository::kTrendingTimeout);
    } catch (const ProcessTimeoutException&) {
        throw PlainException(u"YouTube trending timeout"_s);
    }
    // A non-zero exit with some output is still used, because yt-dlp can end that way after
    // skipping single bad entries. Only a failure with blank output is a refusal; exit code 0 with
    // no output gives an empty list.
    if (run.exitCode != 0 && run.stdoutText.trimmed().isEmpty())
        throw TrendingRefused(u"YouTube trending failed: "_s + run.stderrText);
    Results results = YouTubeSearchRepository::parseSearchOutput(run.stdoutText);
    results.removeIf([](const YouTubeSearchResult& result) { return result.isChannel(); });
    co_return results;
}

// The log gets the original error, the caller a plain one whose text starts with the prefix.
Result<Results> failedWith(const QString& logLine, const QString& prefix, const std::exception_ptr& error) {
    appLogger().error(logLine, LogError(error));
    return Result<Results>::failure(PlainException(prefix + errorText(error)));
}

} // namespace

YouTubeSearchRepository::YouTubeSearchRepository(Settings settings,
                                                 std::shared_ptr<const bridge::EngineApiSource> engine,
                                                 std::shared_ptr<TimerSource> timers)
    : m_settings(std::move(settings))
    , m_engine(requiredPort(std::move(engine), "YouTubeSearchRepository", "EngineApiSource"))
    , m_timers(std::move(timers)) {}

QCoro::Task<Result<Results>> YouTubeSearchRepository::search(QString query, int maxResults,
                                                             std::optional<QString> proxyUrl) const {
    // Zero or a negative number asks for 1 result, and 200 asks for 50.
    const int count = std::clamp(maxResults, 1, 50);
    // The settings are copied into the lambda now, so the search no longer needs this repository
    // once it is under way.
    auto pending = runCatching<Results>(
        [engine = m_engine, timers = m_timers, tool = m_settings.toolArgs(std::move(proxyUrl)),
         folder = m_settings.privateFolder, query,
         count]() { return runSearch(engine, timers, tool, folder, query, count); });
    Result<Results> result = co_await std::move(pending);
    if (result.isFailure())
        co_return failedWith(u"[YouTube Search] Search failed"_s, u"Search failed: "_s,
                             result.exceptionOrNull());
    co_return result;
}

QCoro::Task<Result<Results>> YouTubeSearchRepository::searchPage(QString sourceUrl, int startIndex,
                                                                 int endIndex,
                                                                 std::optional<QString> proxyUrl) const {
    // Indexes start at 1. The span is the difference of the ends, so searchChannels asking for 20
    // channels passes 1 to 20, a span of 19. The first two tests also keep the subtraction from
    // overflowing.
    if (startIndex < 1 || endIndex < startIndex || endIndex - startIndex > kMaxPageSpan)
        co_return Result<Results>::failure(PlainException(u"Invalid YouTube search page range"_s));
    auto pending = runCatching<Results>(
        [engine = m_engine, timers = m_timers, tool = m_settings.toolArgs(std::move(proxyUrl)),
         folder = m_settings.privateFolder, sourceUrl, startIndex,
         endIndex]() { return runPage(engine, timers, tool, folder, sourceUrl, startIndex, endIndex); });
    Result<Results> result = co_await std::move(pending);
    if (result.isFailure())
        co_return failedWith(u"[YouTube Search] Page failed"_s, u"Search page failed: "_s,
                             result.exceptionOrNull());
    co_return result;
}

QCoro::Task<Result<Results>> YouTubeSearchRepository::searchChannels(int maxResults,
                                                                     std::optional<QString> proxyUrl,
                                                                     QString query) const {
    const int count = std::clamp(maxResults, 1, 50);
    // A channel search is a page search on the filtered results address, so it shares searchPage's
    // range check and error prefix.
    co_return co_await searchPage(channelResultsUrl(query), 1, count, std::move(proxyUrl));
}

QCoro::Task<Result<Results>> YouTubeSearchRepository::trending(std::optional<QString> proxyUrl) const {
    auto pending = runCatching<Results>(
        [settings = m_settings, proxyUrl = std::move(proxyUrl)]() { return runTrending(settings, proxyUrl); });
    Result<Results> result = co_await std::move(pending);
    if (result.isFailure()) {
        // The stored exception is rethrown only to learn its type. A refusal returns its own text
        // with no log entry and no second prefix; any other falls through to the general handling.
        try {
            std::rethrow_exception(result.exceptionOrNull());
        } catch (const TrendingRefused& refused) {
            co_return Result<Results>::failure(PlainException(refused.message));
        } catch (...) {
        }
        co_return failedWith(u"[YouTube Trending] failed"_s, u"Trending failed: "_s, result.exceptionOrNull());
    }
    co_return result;
}

QList<YouTubeSearchResult> YouTubeSearchRepository::parseSearchOutput(const QString& output) {
    Results results;
    for (const QStringView line : QStringView(output).split(u'\n')) {
        // Lines that do not begin with an opening brace, such as plain messages among the output,
        // are passed over without a warning.
        if (!line.trimmed().startsWith(u'{'))
            continue;
        if (std::optional<YouTubeSearchResult> result = parseSingleResult(line.toString()))
            results.append(std::move(*result));
    }
    return results;
}

// Follows the same rules as parseSingleResult for thumbnails and timestamps, but takes the id and
// address as they come and never drops an entry.
YouTubeSearchResult YouTubeSearchRepository::mapNativeSearchDto(const bridge::YouTubeSearchResultDto& dto) {
    YouTubeSearchResult result;
    result.id = dto.id;
    result.title = dto.title;
    result.channel = dto.channel;
    result.channelId = dto.channelId;
    if (dto.thumbnail)
        result.thumbnail = withHttpsScheme(*dto.thumbnail);
    result.durationSeconds = unsignedCount(dto.durationSeconds);
    result.viewCount = unsignedCount(dto.viewCount);
    result.uploadDate = dto.uploadDate;
    result.url = dto.url;
    result.description = dto.description;
    result.liveStatus = dto.liveStatus;
    result.releaseTimestamp = fromEpochSeconds(dto.releaseTimestamp);
    result.availability = dto.availability;
    return result;
}

QString YouTubeSearchRepository::resultsUrl(const QString& query) {
    return youTubeUrl(u"/results"_s, u"search_query"_s, query);
}

QString YouTubeSearchRepository::channelResultsUrl(const QString& query) {
    // Appending with an ampersand relies on resultsUrl already having a query. The filter's equals
    // signs are encoded, giving "EgIQAg%3D%3D".
    return resultsUrl(query) + u"&sp="_s + QString::fromLatin1(QUrl::toPercentEncoding(u"EgIQAg=="_s));
}

// This object is left unchanged; the new one takes the given cookies setting and shares the engine
// and timers.
YouTubeSearchRepository YouTubeSearchRepository::copyWith(std::optional<QString> cookiesFile) const {
    return YouTubeSearchRepository(m_settings.withCookies(std::move(cookiesFile)), m_engine, m_timers);
}

} // namespace korvel
