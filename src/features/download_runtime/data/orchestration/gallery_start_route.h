#pragma once

#include "features/download_runtime/data/orchestration/download_start_route.h"
#include "features/download_runtime/data/orchestration/ytdlp_download_launch.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class GalleryDownloadControl;

// The gallery-dl route of the start use case: it writes the row with its
// gallery plan, admits it and starts it on the gallery route.
class GalleryStartRoute final : public DownloadStartRoute {
public:
    GalleryStartRoute(YtDlpRunServices services, std::shared_ptr<GalleryDownloadControl> gallery);

    QCoro::Task<Result<DownloadEntity>> call(StartDownloadRequest request, CookieBrowserChoice cookies) override;

    // "MP3 320kbps": the normalised format upper-cased, with the bitrate when it is at least 1.
    static QString audioQualityLabel(const QString& format, std::optional<int> bitrateKbps);

private:
    QCoro::Task<Result<DownloadEntity>> createAndStart(StartDownloadRequest request, CookieBrowserChoice cookies);

    YtDlpRunServices m_services;
    YtDlpDownloadLaunch m_launch;
    std::shared_ptr<GalleryDownloadControl> m_gallery;
};

} // namespace korvel
