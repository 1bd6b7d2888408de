#pragma once

#include "core/providers/provider.h"
#include "features/download_model/domain/services/subtitles_skipped_reporter.h"
#include "features/ytdlp/domain/youtube_http_recovery.h"

namespace korvel {

class YtDlpDataSource;

// The downloads' notice of subtitles a run went without, linked in by the
// downloads' providers; a process without them tells nothing.
extern const Provider<SubtitlesSkippedReporter> subtitlesSkippedReporterProvider;

// The process's yt-dlp engine, on the tool manager, the native engine, the
// work admission gate, the circuit breaker and the media output services.
extern const Provider<YtDlpDataSource> ytdlpDataSourceProvider;

} // namespace korvel
