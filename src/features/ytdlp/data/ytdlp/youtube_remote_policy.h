#pragma once

#include "core/services/remote_config/remote_config_cache_service.h"
#include "features/ytdlp/data/ytdlp/ytdlp_collaborators.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

// The YouTube attempt policy that the remote configuration sets for a yt-dlp
// release: none unless exactly one entry names it, or when it is malformed.
std::optional<YouTubeAttemptPolicy> youtubePolicyFromRemoteConfig(const RemoteConfigCacheRead& config,
                                                                  const QString& ytdlpRelease);

// The same policy, read from the remote configuration's cache at each call so
// that a refreshed configuration reaches the next extraction; none once the
// cache is gone, or in a process without one.
class CachedRemoteYouTubePolicies final : public RemoteYouTubePolicies {
public:
    explicit CachedRemoteYouTubePolicies(std::weak_ptr<RemoteConfigCacheService> remote);

    QCoro::Task<std::optional<YouTubeAttemptPolicy>> policyFor(QString ytdlpRelease) const override;

private:
    std::weak_ptr<RemoteConfigCacheService> m_remote;
};

} // namespace korvel
