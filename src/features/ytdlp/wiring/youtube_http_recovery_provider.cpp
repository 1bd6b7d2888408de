/*
 * Registers a default-built YouTubeHttpRecovery, which the yt-dlp data source takes as a
 * dependency.
 */
#include "features/ytdlp/domain/youtube_http_recovery.h"

namespace korvel {

const Provider<YouTubeHttpRecovery> youtubeHttpRecoveryProvider(
    QStringLiteral("youtubeHttpRecoveryProvider"),
    [](ProviderRef&) { return std::make_shared<YouTubeHttpRecovery>(); });

} // namespace korvel
