#pragma once

#include "core/providers/provider.h"

namespace korvel {

class YtDlpDataSource;
class YouTubeHttpRecovery;

// The process-wide map of the YouTube HTTP 403 recoveries that are running.
extern const Provider<YouTubeHttpRecovery> youtubeHttpRecoveryProvider;

// The process's yt-dlp engine, on the tool manager, the native engine, the
// work admission gate, the circuit breaker and the media output services.
extern const Provider<YtDlpDataSource> ytdlpDataSourceProvider;

} // namespace korvel
