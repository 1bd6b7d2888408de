#pragma once

#include "core/services/remote_config/remote_config_cache_service.h"
#include "features/ytdlp/domain/youtube_attempt_policy.h"

#include <optional>

namespace korvel {

// The YouTube attempt policy that the remote configuration sets for a yt-dlp
// release: none unless exactly one entry names it, or when it is malformed.
std::optional<YouTubeAttemptPolicy> youtubePolicyFromRemoteConfig(const RemoteConfigCacheRead& config,
                                                                  const QString& ytdlpRelease);

} // namespace korvel
