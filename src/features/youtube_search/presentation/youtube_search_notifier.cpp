#include "features/youtube_search/presentation/youtube_search_notifier.h"

#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/youtube_search/domain/youtube_search_rules.h"

namespace korvel {

namespace Rules = YouTubeSearchRules;

YouTubeSearchNotifier::YouTubeSearchNotifier(std::shared_ptr<YouTubeSearchSources> sources,
                                             std::shared_ptr<const Clock> clock, QObject* parent)
    : StateNotifier<YouTubeSearchState>(YouTubeSearchState{}, parent)
    , m_sources(std::move(sources))
    , m_clock(std::move(clock)) {}

QCoro::Task<Result<QList<YouTubeSearchResult>>>
YouTubeSearchNotifier::fetch(QString query, bool channelsOnly, int count, std::optional<QString> proxyUrl) {
    const std::shared_ptr<YouTubeSearchSources> sources = m_sources;
    auto asking = channelsOnly ? sources->searchChannels(query, count, proxyUrl)
                               : sources->search(query, count, proxyUrl);
    Caught<Result<Results>> answer = co_await caught(std::move(asking));
    if (answer.isFailure())
        co_return Result<Results>::failure(answer.exceptionOrNull());
    co_return answer.dataOrThrow();
}

bool YouTubeSearchNotifier::isStale(quint64 generation, const QString& query) const {
    return m_disposal.ended() || generation != m_generation || state().query != query;
}

QList<YouTubeSearchResult> YouTubeSearchNotifier::filtered(const Results& results,
                                                           const YouTubeSearchFilters& filters) const {
    return Rules::applyFilters(results, filters, toLocalDateTime(m_clock->now()));
}

QCoro::Task<> YouTubeSearchNotifier::search(QString text, bool channelsOnly) {
    const QString query = text.trimmed();
    if (query.isEmpty()) {
        m_proxyUrl.reset();
        setState(YouTubeSearchState{});
        co_return;
    }
    const quint64 generation = ++m_generation;
    m_proxyUrl = m_sources->proxyUrl();
    const std::optional<QString> proxyUrl = m_proxyUrl;
    YouTubeSearchState fresh;
    fresh.query = query;
    fresh.isLoading = true;
    fresh.filters = channelsOnly ? kDefaultSearchFilters : state().filters;
    fresh.channelsOnly = channelsOnly;
    setState(fresh);

    const Lifetime life(m_disposal);
    const Result<Results> answer = co_await fetch(query, channelsOnly, kPageSize, proxyUrl);
    if (!life || isStale(generation, query))
        co_return;
    if (answer.isFailure()) {
        if (completeWithChannelLeadFallback(query, generation))
            co_return;
        YouTubeSearchState failed = state();
        failed.isLoading = false;
        failed.error = errorText(answer.exceptionOrNull());
        failed.hasMore = false;
        co_return setState(failed);
    }
    const Results& found = answer.dataOrThrow();
    const std::optional<YouTubeSearchResult> lead = Rules::channelLeadForQuery(query, found);
    YouTubeSearchState loaded = state();
    loaded.allResults = Rules::prependChannelLead(lead, found);
    loaded.results = filtered(loaded.allResults, loaded.filters);
    loaded.isLoading = false;
    loaded.hasMore = found.size() >= kPageSize;
    loaded.currentPage = 1;
    loaded.rawFetchedCount = int(found.size());
    loaded.error.reset();
    setState(loaded);
    if (lead)
        detach(refreshChannelLeadMetadata(query, generation, found), this);
}

QCoro::Task<> YouTubeSearchNotifier::loadMore() {
    const YouTubeSearchState& current = state();
    if (m_disposal.ended() || current.isLoadingMore || !current.hasMore || current.query.isEmpty())
        co_return;
    const quint64 generation = m_generation;
    const QString query = current.query;
    const bool channelsOnly = current.channelsOnly;
    const int fetched = current.rawFetchedCount;
    const int page = current.currentPage + 1;
    YouTubeSearchState loading = current;
    loading.isLoadingMore = true;
    loading.error.reset();
    setState(loading);

    const Lifetime life(m_disposal);
    const Result<Results> answer = co_await fetch(query, channelsOnly, page * kPageSize, m_proxyUrl);
    if (!life || isStale(generation, query))
        co_return;
    YouTubeSearchState next = state();
    next.isLoadingMore = false;
    if (answer.isFailure()) {
        next.error = errorText(answer.exceptionOrNull());
        co_return setState(next);
    }
    const Results& found = answer.dataOrThrow();
    const Results added = found.mid(std::min<qsizetype>(fetched, found.size()));
    if (added.isEmpty()) {
        next.hasMore = false;
        co_return setState(next);
    }
    next.allResults += added;
    next.results = filtered(next.allResults, next.filters);
    next.hasMore = added.size() >= kPageSize;
    next.currentPage = page;
    next.rawFetchedCount = int(found.size());
    next.error.reset();
    setState(next);
}

void YouTubeSearchNotifier::updateFilters(const YouTubeSearchFilters& filters) {
    YouTubeSearchState next = state();
    next.results = filtered(next.allResults, filters);
    next.filters = filters;
    setState(next);
}

void YouTubeSearchNotifier::clear() {
    setState(YouTubeSearchState{});
}

void YouTubeSearchNotifier::clearError() {
    YouTubeSearchState next = state();
    next.error.reset();
    setState(next);
}

void YouTubeSearchNotifier::dispose() {
    m_disposal.end();
}

bool YouTubeSearchNotifier::completeWithChannelLeadFallback(const QString& query, quint64 generation) {
    const std::optional<YouTubeSearchResult> lead = Rules::channelLeadForQuery(query, {});
    if (!lead || isStale(generation, query))
        return false;
    YouTubeSearchState channelOnly = state();
    channelOnly.allResults = {*lead};
    channelOnly.results = filtered(channelOnly.allResults, channelOnly.filters);
    channelOnly.isLoading = false;
    channelOnly.hasMore = false;
    channelOnly.currentPage = 1;
    channelOnly.error.reset();
    setState(channelOnly);
    detach(refreshChannelLeadMetadata(query, generation, {}), this);
    return true;
}

QCoro::Task<> YouTubeSearchNotifier::refreshChannelLeadMetadata(QString query, quint64 generation,
                                                                Results results) {
    const std::optional<QString> channelUrl = Rules::channelSearchUrlForQuery(query);
    if (!channelUrl)
        co_return;
    const Lifetime life(m_disposal);
    const std::shared_ptr<YouTubeSearchSources> sources = m_sources;
    auto reading = sources->channelMetadata(*channelUrl, m_proxyUrl);
    const Caught<Result<ChannelInfo>> answer = co_await caught(std::move(reading));
    if (!life || answer.isFailure() || answer.dataOrThrow().isFailure() || isStale(generation, query))
        co_return;
    if (state().allResults.isEmpty() || !state().allResults.first().isChannel())
        co_return;
    YouTubeSearchState next = state();
    next.allResults[0] =
        Rules::channelResultFromMetadata(answer.dataOrThrow().dataOrThrow(), *channelUrl, results);
    next.results = filtered(next.allResults, next.filters);
    next.error.reset();
    setState(next);
}

} // namespace korvel
