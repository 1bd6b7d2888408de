#pragma once

#include "bridge/ytdlp_read_settings.h"
#include "core/errors/result.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QCoroTask>
#include <QList>
#include <chrono>
#include <memory>

namespace korvel {

class TimerSource;

namespace bridge {
class EngineApiSource;
struct YouTubeSearchResultDto;
} // namespace bridge

// Finds YouTube videos and channels through the engine's search operations.
// It keeps only its settings; every operation answers with a Result and
// never throws.
class YouTubeSearchRepository final {
public:
    using Settings = bridge::YtDlpReadSettings;
    static constexpr std::chrono::seconds kTimeout{32};
    static constexpr int kMaxPageSpan = 50;

    YouTubeSearchRepository(Settings settings, std::shared_ptr<const bridge::EngineApiSource> engine,
                            std::shared_ptr<TimerSource> timers);

    QCoro::Task<Result<QList<YouTubeSearchResult>>> search(QString query, int maxResults = 20,
                                                           std::optional<QString> proxyUrl = {}) const;
    QCoro::Task<Result<QList<YouTubeSearchResult>>>
    searchPage(QString sourceUrl, int startIndex, int endIndex, std::optional<QString> proxyUrl = {}) const;
    QCoro::Task<Result<QList<YouTubeSearchResult>>>
    searchChannels(int maxResults, std::optional<QString> proxyUrl, QString query) const;

    // The videos of YouTube's trending hashtag page, straight from yt-dlp.
    QCoro::Task<Result<QList<YouTubeSearchResult>>> trending(std::optional<QString> proxyUrl = {}) const;
    static constexpr std::chrono::seconds kTrendingTimeout{30};

    static QList<YouTubeSearchResult> parseSearchOutput(const QString& output);
    static YouTubeSearchResult mapNativeSearchDto(const bridge::YouTubeSearchResultDto& dto);
    // The results page of a query limited to channels.
    static QString channelResultsUrl(const QString& query);
    // The results page of a query.
    static QString resultsUrl(const QString& query);

    // None keeps the current cookies file.
    YouTubeSearchRepository copyWith(std::optional<QString> cookiesFile) const;
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    std::shared_ptr<const bridge::EngineApiSource> m_engine;
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace korvel
