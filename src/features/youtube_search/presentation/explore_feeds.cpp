#include "features/youtube_search/presentation/explore_feeds.h"

#include "core/providers/async_value.h"
#include "features/youtube_search/domain/explore_topics.h"

namespace korvel {

namespace {

using Results = QList<YouTubeSearchResult>;

constexpr int kTopicResults = 12;
constexpr int kCategoryResults = 30;

Results videosOf(const Result<Results>& answer) {
    if (answer.isFailure())
        return {};
    Results videos = answer.dataOrThrow();
    videos.removeIf([](const YouTubeSearchResult& result) { return result.isChannel(); });
    return videos;
}

QCoro::Task<Results> searchVideos(std::shared_ptr<ExploreFeedSources> sources, QString query, int count,
                                  std::optional<QString> proxyUrl) {
    Caught<Result<Results>> answer = co_await caught(sources->search(query, count, proxyUrl));
    co_return answer.isFailure() ? Results{} : videosOf(answer.dataOrThrow());
}

} // namespace

QCoro::Task<Results> loadTrendingVideos(std::shared_ptr<ExploreFeedSources> sources,
                                        std::optional<QString> localeRegion) {
    const std::optional<QString> detected = co_await sources->detectRegion();
    Results chart = co_await sources->chartVideos(chartRegion(detected, localeRegion));
    if (!chart.isEmpty())
        co_return chart;
    co_await sources->toolsReady();
    const Result<Results> listing = co_await sources->trending(sources->proxyUrl());
    co_return listing.isFailure() ? Results{} : listing.dataOrThrow();
}

QCoro::Task<Results> loadMixedFeed(std::shared_ptr<ExploreFeedSources> sources, QDate today) {
    co_await sources->toolsReady();
    const std::optional<QString> proxyUrl = sources->proxyUrl();
    // Each search starts as its value is made; the joins below only wait.
    std::vector<AsyncValue<Results>> running;
    for (const QString& topic : mixedFeedTopics(today))
        running.emplace_back(searchVideos(sources, topic, kTopicResults, proxyUrl));
    QList<Results> feeds;
    for (const AsyncValue<Results>& search : running)
        feeds.append(co_await search.future());
    co_return interleaveFeeds(feeds);
}

QCoro::Task<Results> loadCategoryVideos(std::shared_ptr<ExploreFeedSources> sources, QString category) {
    co_await sources->toolsReady();
    co_return co_await searchVideos(sources, category, kCategoryResults, sources->proxyUrl());
}

} // namespace korvel
