#pragma once

#include "core/network/proxy_url.h"
#include "core/providers/async_value.h"
#include "core/providers/current_value.h"
#include "features/following/data/youtube_channel_repository.h"
#include "features/youtube_search/data/youtube_search_repository.h"
#include "features/youtube_search/presentation/youtube_search_notifier.h"


namespace korvel {

// Searches through the app's search and channel repositories, each awaited
// until the tools it needs are ready, and the proxy the settings give. Each
// call takes the repository the container holds then: one made before the
// tools were found is dropped once they are, and its wait ends without them.
class ProviderYouTubeSearchSources final : public YouTubeSearchSources {
public:
    ProviderYouTubeSearchSources(CurrentValue<AsyncValue<YouTubeSearchRepository>> searches,
                                 CurrentValue<AsyncValue<YouTubeChannelRepository>> channels,
                                 std::shared_ptr<ProxySource> proxy);

    std::optional<QString> proxyUrl() override;
    QCoro::Task<Result<Results>> search(QString query, int count, std::optional<QString> proxyUrl) override;
    QCoro::Task<Result<Results>> searchChannels(QString query, int count,
                                                std::optional<QString> proxyUrl) override;
    QCoro::Task<Result<ChannelInfo>> channelMetadata(QString channelUrl,
                                                     std::optional<QString> proxyUrl) override;

private:
    CurrentValue<AsyncValue<YouTubeSearchRepository>> m_searches;
    CurrentValue<AsyncValue<YouTubeChannelRepository>> m_channels;
    std::shared_ptr<ProxySource> m_proxy;
};

} // namespace korvel
