#include "features/ytdlp/data/ytdlp/youtube_remote_policy.h"

namespace korvel {

std::optional<YouTubeAttemptPolicy> youtubePolicyFromRemoteConfig(const RemoteConfigCacheRead& config,
                                                                  const QString& ytdlpRelease) {
    const QString key = QStringLiteral("youtube_download_policy_v1");
    const RemoteConfigResponse* only = nullptr;
    for (const RemoteConfigResponse& entry : config.values) {
        if (entry.key != key)
            continue;
        // Two policies contradict each other; neither is trusted.
        if (only)
            return std::nullopt;
        only = &entry;
    }
    if (!only)
        return std::nullopt;
    return YouTubeAttemptPolicy::tryFromRemoteJson(
        config.isFresh ? YouTubePolicySource::remoteFresh : YouTubePolicySource::remoteStale, only->value,
        ytdlpRelease);
}

CachedRemoteYouTubePolicies::CachedRemoteYouTubePolicies(std::weak_ptr<RemoteConfigCacheService> remote)
    : m_remote(std::move(remote)) {}

QCoro::Task<std::optional<YouTubeAttemptPolicy>>
CachedRemoteYouTubePolicies::policyFor(QString ytdlpRelease) const {
    const auto config = m_remote.lock();
    if (!config)
        co_return std::nullopt;
    co_return youtubePolicyFromRemoteConfig(config->loadCachedAndRefreshIfStale(), ytdlpRelease);
}

} // namespace korvel
