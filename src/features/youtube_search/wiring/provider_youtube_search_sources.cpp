/*
 * Answers search and channel requests with the repositories the container holds when the call is
 * made. The public methods pick the current AsyncValue and pass it by shared pointer to free
 * coroutines, which wait for the repository and then ask it. Those coroutines never touch the
 * object itself, so they can finish after it is gone.
 */
#include "features/youtube_search/wiring/provider_youtube_search_sources.h"

namespace korvel {

namespace {

// Each call holds its repository's value in its own frame.
QCoro::Task<Result<YouTubeSearchSources::Results>>
searchOn(std::shared_ptr<AsyncValue<YouTubeSearchRepository>> searches, QString query, int count,
         std::optional<QString> proxyUrl, bool channelsOnly) {
    auto waiting = searches->future();
    // Copied into the frame, so the repository outlives the request started on it below.
    const YouTubeSearchRepository repository = co_await std::move(waiting);
    // The two methods take their arguments in different orders: searchChannels() wants the count
    // first and the query last.
    auto asking = channelsOnly ? repository.searchChannels(count, proxyUrl, query)
                               : repository.search(query, count, proxyUrl);
    co_return co_await std::move(asking);
}

QCoro::Task<Result<ChannelInfo>> metadataOn(std::shared_ptr<AsyncValue<YouTubeChannelRepository>> channels,
                                            QString channelUrl, std::optional<QString> proxyUrl) {
    auto waiting = channels->future();
    const YouTubeChannelRepository repository = co_await std::move(waiting);
    auto reading = repository.getChannelMetadata(channelUrl, proxyUrl);
    co_return co_await std::move(reading);
}

} // namespace

ProviderYouTubeSearchSources::ProviderYouTubeSearchSources(
    CurrentValue<AsyncValue<YouTubeSearchRepository>> searches,
    CurrentValue<AsyncValue<YouTubeChannelRepository>> channels, std::shared_ptr<ProxySource> proxy)
    : m_searches(std::move(searches))
    , m_channels(std::move(channels))
    , m_proxy(std::move(proxy)) {}

std::optional<QString> ProviderYouTubeSearchSources::proxyUrl() {
    // Asked anew at each call, and nullopt without a proxy source.
    return m_proxy ? m_proxy->current() : std::nullopt;
}

QCoro::Task<Result<YouTubeSearchSources::Results>>
ProviderYouTubeSearchSources::search(QString query, int count, std::optional<QString> proxyUrl) {
    // m_searches() runs now, before any waiting, which fixes the repository this search uses.
    return searchOn(m_searches(), std::move(query), count, std::move(proxyUrl), false);
}

QCoro::Task<Result<YouTubeSearchSources::Results>>
ProviderYouTubeSearchSources::searchChannels(QString query, int count, std::optional<QString> proxyUrl) {
    return searchOn(m_searches(), std::move(query), count, std::move(proxyUrl), true);
}

QCoro::Task<Result<ChannelInfo>>
ProviderYouTubeSearchSources::channelMetadata(QString channelUrl, std::optional<QString> proxyUrl) {
    return metadataOn(m_channels(), std::move(channelUrl), std::move(proxyUrl));
}

} // namespace korvel
