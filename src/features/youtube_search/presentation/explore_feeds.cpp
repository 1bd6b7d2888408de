/*
 * Builds the discovery page's lists as coroutines over ExploreFeedSources. Work that needs the
 * search tools waits for toolsReady first and reads the proxy address after that wait; a region
 * chart that has videos returns before the tools are needed. A failed answer from a search or
 * listing becomes an empty list, while a throw from toolsReady passes on to the caller.
 */
#include "features/youtube_search/presentation/explore_feeds.h"

#include "core/providers/async_value.h"
#include "features/youtube_search/domain/explore_topics.h"

namespace korvel {

namespace {

using FeedResults = QList<YouTubeSearchResult>;

constexpr int kTopicResults = 12;
constexpr int kCategoryResults = 30;

// Channel rows are dropped after the search, so a request for 12 results can give fewer than 12
// videos.
FeedResults videosOf(const Result<FeedResults>& answer) {
    if (answer.isFailure())
        return {};
    FeedResults videos = answer.dataOrThrow();
    videos.removeIf([](const YouTubeSearchResult& result) { return result.isChannel(); });
    return videos;
}

QCoro::Task<FeedResults> searchVideos(std::shared_ptr<ExploreFeedSources> sources, QString query, int count,
                                      std::optional<QString> proxyUrl) {
    // The call can throw or return a failed Result. Both end as an empty list, so one failing
    // topic leaves the other topics' videos in the mixed feed.
    Caught<Result<FeedResults>> answer = co_await caught(sources->search(query, count, proxyUrl));
    co_return answer.isFailure() ? FeedResults{} : videosOf(answer.dataOrThrow());
}

} // namespace

QCoro::Task<FeedResults> loadTrendingVideos(std::shared_ptr<ExploreFeedSources> sources,
                                            std::optional<QString> localeRegion) {
    const std::optional<QString> detected = co_await sources->detectRegion();
    FeedResults chart = co_await sources->chartVideos(chartRegion(detected, localeRegion));
    if (!chart.isEmpty())
        co_return chart;
    co_await sources->toolsReady();
    const Result<FeedResults> listing = co_await sources->trending(sources->proxyUrl());
    co_return listing.isFailure() ? FeedResults{} : listing.dataOrThrow();
}

QCoro::Task<FeedResults> loadMixedFeed(std::shared_ptr<ExploreFeedSources> sources, QDate today) {
    co_await sources->toolsReady();
    const std::optional<QString> proxyUrl = sources->proxyUrl();
    // Each search starts as its value is made; the joins below only wait.
    std::vector<AsyncValue<FeedResults>> running;
    for (const QString& topic : mixedFeedTopics(today))
        running.emplace_back(searchVideos(sources, topic, kTopicResults, proxyUrl));
    QList<FeedResults> feeds;
    // Awaited in topic order, not in order of completion, so the interleaving does not depend on
    // which search ends first.
    for (const AsyncValue<FeedResults>& search : running)
        feeds.append(co_await search.future());
    co_return interleaveFeeds(feeds);
}

QCoro::Task<FeedResults> loadCategoryVideos(std::shared_ptr<ExploreFeedSources> sources, QString category) {
    co_await sources->toolsReady();
    co_return co_await searchVideos(sources, category, kCategoryResults, sources->proxyUrl());
}

} // namespace korvel
