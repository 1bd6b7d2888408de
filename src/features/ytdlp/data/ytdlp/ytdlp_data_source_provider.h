#pragma once

#include "core/providers/provider.h"
#include "features/download_model/domain/services/subtitles_skipped_reporter.h"

namespace korvel {

class YtDlpDataSource;
class YouTubeHttpRecovery;

// The process-wide map of the YouTube HTTP 403 recoveries that are running.
extern const Provider<YouTubeHttpRecovery> youtubeHttpRecoveryProvider;

// The downloads' notice of subtitles a run went without, linked in by the
// downloads' providers; a process without them tells nothing.
extern const Provider<SubtitlesSkippedReporter> subtitlesSkippedReporterProvider;

// The process's yt-dlp engine, on the tool manager, the native engine, the
// work admission gate, the circuit breaker and the media output services.
extern const Provider<YtDlpDataSource> ytdlpDataSourceProvider;

} // namespace korvel
