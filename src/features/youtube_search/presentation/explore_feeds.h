#pragma once

#include "core/errors/result.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <memory>
#include <optional>

namespace korvel {

// Where the discovery page's lists come from.
class ExploreFeedSources {
public:
    using Results = QList<YouTubeSearchResult>;
    virtual ~ExploreFeedSources() = default;
    // Completes once the search tools are ready; throws when they never will be.
    virtual QCoro::Task<> toolsReady() = 0;
    virtual std::optional<QString> proxyUrl() = 0;
    virtual QCoro::Task<Result<Results>> search(QString query, int count,
                                                std::optional<QString> proxyUrl) = 0;
    virtual QCoro::Task<Result<Results>> trending(std::optional<QString> proxyUrl) = 0;
    // A two-letter country code, none when it cannot be told.
    virtual QCoro::Task<std::optional<QString>> detectRegion() = 0;
    // The weekly chart of a region; empty on any fault.
    virtual QCoro::Task<Results> chartVideos(QString region) = 0;
};

// The region's chart, else the trending listing, else nothing. Fails only
// when the search tools never became ready.
QCoro::Task<QList<YouTubeSearchResult>> loadTrendingVideos(std::shared_ptr<ExploreFeedSources> sources,
                                                           std::optional<QString> localeRegion);

// The day's four topics searched at once and interleaved, at most 48 videos.
QCoro::Task<QList<YouTubeSearchResult>> loadMixedFeed(std::shared_ptr<ExploreFeedSources> sources,
                                                      QDate today);

// The videos found for a category's search words.
QCoro::Task<QList<YouTubeSearchResult>> loadCategoryVideos(std::shared_ptr<ExploreFeedSources> sources,
                                                           QString category);

} // namespace korvel
