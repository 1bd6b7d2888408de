#pragma once

#include "core/providers/provider.h"

#include <QStringList>
#include <functional>

namespace korvel {

class YtDlpDataSource;
class YouTubeHttpRecovery;

// The process-wide map of the YouTube HTTP 403 recoveries that are running.
extern const Provider<YouTubeHttpRecovery> youtubeHttpRecoveryProvider;

// What the user is told when a run found no subtitles for some of the
// languages asked for; the process entry binds the downloads' notice, and
// unbound nothing is told.
struct SubtitlesSkippedReporter {
    std::function<void(const QStringList& languages)> report;
};
extern const Provider<SubtitlesSkippedReporter> subtitlesSkippedReporterProvider;

// The process's yt-dlp engine, on the tool manager, the native engine, the
// work admission gate, the circuit breaker and the media output services.
extern const Provider<YtDlpDataSource> ytdlpDataSourceProvider;

} // namespace korvel
