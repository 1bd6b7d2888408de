#pragma once

#include "core/providers/provider.h"

#include <QStringList>

namespace korvel {

class YtDlpDataSource;
class YouTubeHttpRecovery;

// The process-wide map of the YouTube HTTP 403 recoveries that are running.
extern const Provider<YouTubeHttpRecovery> youtubeHttpRecoveryProvider;

// What the user is told when a run found no subtitles for some of the
// languages asked for: the downloads' notice, linked in by the downloads'
// providers; a process without them tells nothing.
class SubtitlesSkippedReporter {
public:
    virtual ~SubtitlesSkippedReporter() = default;
    virtual void report(const QStringList& languages) const = 0;
};
extern const Provider<SubtitlesSkippedReporter> subtitlesSkippedReporterProvider;

// The process's yt-dlp engine, on the tool manager, the native engine, the
// work admission gate, the circuit breaker and the media output services.
extern const Provider<YtDlpDataSource> ytdlpDataSourceProvider;

} // namespace korvel
