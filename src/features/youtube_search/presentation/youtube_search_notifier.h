#pragma once

#include "core/errors/result.h"
#include "core/providers/state_notifier.h"
#include "core/utils/async/lifetime.h"
#include "features/following/domain/followed_source.h"
#include "features/youtube_search/domain/youtube_search_filters.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QCoroTask>
#include <QList>
#include <memory>
#include <optional>

namespace korvel {

class Clock;

// What a search listing shows: the fetched results, their filtered view,
// paging and the last error.
struct YouTubeSearchState {
    QString query;
    QList<YouTubeSearchResult> allResults;
    QList<YouTubeSearchResult> results;
    bool isLoading = false;
    bool isLoadingMore = false;
    bool hasMore = true;
    std::optional<QString> error;
    int currentPage = 0;
    int rawFetchedCount = 0;
    YouTubeSearchFilters filters;
    bool channelsOnly = false;

    bool operator==(const YouTubeSearchState&) const = default;
};

// Where a search's answers come from. A lookup that cannot start (the tools
// not ready, say) throws or fails its result alike.
class YouTubeSearchSources {
public:
    using Results = QList<YouTubeSearchResult>;
    virtual ~YouTubeSearchSources() = default;
    // The proxy to use right now, if any.
    virtual std::optional<QString> proxyUrl() = 0;
    virtual QCoro::Task<Result<Results>> search(QString query, int count,
                                                std::optional<QString> proxyUrl) = 0;
    virtual QCoro::Task<Result<Results>> searchChannels(QString query, int count,
                                                        std::optional<QString> proxyUrl) = 0;
    virtual QCoro::Task<Result<ChannelInfo>> channelMetadata(QString channelUrl,
                                                             std::optional<QString> proxyUrl) = 0;
};

// Runs YouTube searches page by page and filters what they found on this
// side. Only the newest search may touch the state: every answer of an older
// one, or of a query no longer shown, is dropped.
class YouTubeSearchNotifier final : public StateNotifier<YouTubeSearchState> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    YouTubeSearchNotifier(std::shared_ptr<YouTubeSearchSources> sources, std::shared_ptr<const Clock> clock,
                          QObject* parent = nullptr);

    // Completes once the first page is in.
    QCoro::Task<> search(QString query, bool channelsOnly = false);
    QCoro::Task<> loadMore();
    void updateFilters(const YouTubeSearchFilters& filters);
    void clear();
    void clearError();
    void dispose();

private:
    using Results = QList<YouTubeSearchResult>;
    QCoro::Task<Result<Results>> fetch(QString query, bool channelsOnly, int count,
                                       std::optional<QString> proxyUrl);
    bool isStale(quint64 generation, const QString& query) const;
    QList<YouTubeSearchResult> filtered(const Results& results, const YouTubeSearchFilters& filters) const;
    bool completeWithChannelLeadFallback(const QString& query, quint64 generation);
    QCoro::Task<> refreshChannelLeadMetadata(QString query, quint64 generation, Results results);

    std::shared_ptr<YouTubeSearchSources> m_sources;
    std::shared_ptr<const Clock> m_clock;
    std::optional<QString> m_proxyUrl;
    quint64 m_generation = 0;
    // Ends at dispose or with the notifier; a search that answers later is dropped.
    LifetimeScope m_disposal;
};

} // namespace korvel
