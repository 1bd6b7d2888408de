#include "features/youtube_search/presentation/youtube_explore_notifier.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/required_port.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"
#include "features/ytdlp/domain/ytdlp_exception.h"

#include <array>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int kFirstAttemptSeconds = 30;

struct ClientAttempt {
    const char* client;
    int seconds;
};
constexpr std::array<ClientAttempt, 4> kClientAttempts{{
    {"mweb,web", 45},
    {"android", 60},
    {"android_creator", 75},
    {"tv_embedded", 90},
}};

// Only these failures may give way to other cookies or another client.
bool detailFailureMovesOn(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const YtDlpException& failure) {
        return failure.type() == YtDlpErrorType::loginRequired || failure.type() == YtDlpErrorType::botWall ||
               failure.type() == YtDlpErrorType::formatNotAvailable;
    } catch (...) {
    }
    return false;
}

QString detailFailureType(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const YtDlpException& failure) {
        return toString(failure.type());
    } catch (...) {
    }
    return u"other"_s;
}

// What the detail panel shows: yt-dlp's own message where it gave one.
QString detailFailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const YtDlpException& failure) {
        return failure.message();
    } catch (...) {
    }
    return errorText(error);
}

} // namespace

YouTubeExploreNotifier::YouTubeExploreNotifier(std::shared_ptr<YouTubeSearchNotifier> search,
                                               std::shared_ptr<ExploreDetailSource> details, QObject* parent)
    : StateNotifier<YouTubeExploreState>(YouTubeExploreState{}, parent)
    , m_search(requiredPort(std::move(search), "YouTubeExploreNotifier", "YouTubeSearchNotifier"))
    , m_details(requiredPort(std::move(details), "YouTubeExploreNotifier", "ExploreDetailSource")) {}

YouTubeExploreNotifier::~YouTubeExploreNotifier() {
    cancelDetailLoad();
}

void YouTubeExploreNotifier::switchToSearch(const QString& query, bool channelsOnly) {
    if (query.trimmed().isEmpty())
        return;
    cancelDetailLoad();
    YouTubeExploreState next;
    next.mode = ExploreMode::searchResults;
    setState(next);
    detach(m_search->search(query, channelsOnly), this);
}

void YouTubeExploreNotifier::backToDiscovery() {
    cancelDetailLoad();
    setState(YouTubeExploreState{});
    m_search->clear();
}

void YouTubeExploreNotifier::selectVideo(const YouTubeSearchResult& result) {
    cancelDetailLoad();
    YouTubeExploreState next;
    next.mode = state().mode;
    next.selectedVideo = result;
    next.isLoadingDetail = !result.isChannel();
    setState(next);
    if (result.isChannel())
        return;
    m_detailCancellation = ProcessCancellation::create();
    detach(loadVideoDetail(result.url, m_detailCancellation), this);
}

void YouTubeExploreNotifier::clearSelection() {
    cancelDetailLoad();
    YouTubeExploreState next;
    next.mode = state().mode;
    setState(next);
}

void YouTubeExploreNotifier::cancelDetailLoad() {
    if (m_detailCancellation)
        m_detailCancellation->cancel();
    m_detailCancellation.reset();
}

QCoro::Task<> YouTubeExploreNotifier::loadVideoDetail(QString url,
                                                      std::shared_ptr<ProcessCancellation> cancellation) {
    const Lifetime life(this);
    const std::shared_ptr<ExploreDetailSource> details = m_details;
    const std::optional<QString> configured = details->cookiesFromBrowser();
    const std::optional<QString> proxyUrl = details->proxyUrl();
    const QStringList fallbackBrowsers =
        configured ? QStringList{} : details->cookiesFromBrowserFallbackChain();

    const auto attempt = [&](std::optional<QString> browser, std::optional<QString> client, int seconds) {
        YtDlpExtractOptions options;
        options.cookiesFromBrowser = std::move(browser);
        options.proxyUrl = proxyUrl;
        options.extractorClient = std::move(client);
        options.timeoutSecs = seconds;
        options.cancellation = cancellation;
        return caught(details->extractInfo(url, std::move(options)));
    };

    std::optional<YtDlpVideoInfo> info;
    std::exception_ptr lastError;
    Caught<YtDlpVideoInfo> first = co_await attempt(configured, std::nullopt, kFirstAttemptSeconds);
    if (first.isSuccess())
        info = std::move(first).dataOrThrow();
    else
        lastError = first.exceptionOrNull();

    for (const QString& browser : fallbackBrowsers) {
        if (info || cancellation->isCompleted() || !detailFailureMovesOn(lastError))
            break;
        appLogger().debug(u"[Explore] details failed (%1); trying the cookies of %2"_s.arg(
            detailFailureType(lastError), browser));
        Caught<YtDlpVideoInfo> answer = co_await attempt(browser, std::nullopt, kFirstAttemptSeconds);
        if (answer.isSuccess())
            info = std::move(answer).dataOrThrow();
        else
            lastError = answer.exceptionOrNull();
    }
    for (const ClientAttempt& client : kClientAttempts) {
        if (info || cancellation->isCompleted() || !detailFailureMovesOn(lastError))
            break;
        appLogger().debug(u"[Explore] details failed (%1); trying the %2 client with cookies of %3"_s.arg(
            detailFailureType(lastError), QString::fromLatin1(client.client),
            configured.value_or(u"none"_s)));
        Caught<YtDlpVideoInfo> answer =
            co_await attempt(configured, QString::fromLatin1(client.client), client.seconds);
        if (answer.isSuccess())
            info = std::move(answer).dataOrThrow();
        else
            lastError = answer.exceptionOrNull();
    }

    // A newer selection has cancelled this load and owns the state now.
    if (!life || cancellation->isCompleted() || !state().selectedVideo || state().selectedVideo->url != url)
        co_return;
    YouTubeExploreState next = state();
    next.isLoadingDetail = false;
    if (info) {
        appLogger().debug(u"[Explore] details loaded"_s);
        next.videoDetail = std::make_shared<const YtDlpVideoInfo>(std::move(*info));
        next.detailError.reset();
    } else {
        appLogger().debug(
            u"[Explore] details failed (%1)"_s.arg(lastError ? detailFailureType(lastError) : u"none"_s));
        next.detailError = lastError ? detailFailureText(lastError) : u"Unknown error"_s;
    }
    setState(next);
}

} // namespace korvel
