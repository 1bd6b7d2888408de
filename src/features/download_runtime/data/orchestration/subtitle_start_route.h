#pragma once

#include "features/download_runtime/data/orchestration/download_start_route.h"
#include "features/download_runtime/data/orchestration/ytdlp_download_launch.h"

#include <QCoroTask>

namespace korvel {

// The subtitle-only route of the start use case: one subtitle track of a
// video, fetched by yt-dlp without the media. It names a free file in the
// save folder, writes the row with its subtitle plan, admits it and runs the
// engine in the background.
class SubtitleStartRoute final : public DownloadStartRoute {
public:
    explicit SubtitleStartRoute(YtDlpRunServices services);

    QCoro::Task<Result<DownloadEntity>> call(StartDownloadRequest request, CookieBrowserChoice cookies) override;

    // The language of a "ytdlp:subtitle:<language>" or
    // "ytdlp:subtitle:auto:<language>" locator; none when it is missing or unsafe.
    struct Track {
        QString language;
        bool automaticCaptions = false;
    };
    static std::optional<Track> trackOf(const QString& locator);
    // The stored plan of a subtitle job.
    static RetryDownloadPlan planFor(const Track& track, const QString& format, bool requireContainment);

private:
    QCoro::Task<Result<DownloadEntity>> createAndStart(StartDownloadRequest request, CookieBrowserChoice cookies);
    QCoro::Task<Result<QString>> freeFilename(QString title, QString language, QString format,
                                              QString saveFolder) const;

    YtDlpRunServices m_services;
    YtDlpDownloadLaunch m_launch;
};

} // namespace korvel
