#pragma once

#include "core/errors/result.h"
#include "features/download_runtime/data/orchestration/ytdlp_download_launch.h"
#include "features/download_runtime/domain/orchestration/disk_space_preflight.h"
#include "features/download_runtime/domain/orchestration/download_starter.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class ProcessWorkAdmissionGate;

// The single entry through which every new download is created. It checks
// that the start may run, refuses what cannot succeed, chooses the engine
// route from the quality's locator, and answers with the row as soon as it
// exists and is downloading or queued; the engine run goes on unawaited.
class StartDownloadUseCase final : public DownloadStarter,
                                   public std::enable_shared_from_this<StartDownloadUseCase> {
public:
    // A route other than yt-dlp's own (subtitle-only, gallery-dl).
    using Route = std::function<QCoro::Task<Result<DownloadEntity>>(StartDownloadRequest request,
                                                                    CookieBrowserChoice cookies)>;

    struct Dependencies {
        YtDlpRunServices run;
        FreeSpaceProbe freeBytesAt;
        // The user's private temporary folder, whose volume holds the workspaces.
        QString temporaryFolder;
        ParameterizedText texts;
        // The user's own post-processor arguments: a browser handoff carries
        // this trusted local setting, never a value of its own.
        std::function<QString()> customPostprocessorArgs;
        // Optional.
        std::shared_ptr<ProcessWorkAdmissionGate> workAdmissionGate;
        std::function<QCoro::Task<bool>()> allowsDispatch;
        // The browser whose cookies served the extraction of a URL, while fresh.
        std::function<std::optional<QString>(const QString& url)> extractionCookieBrowser;
        // Whether the device keeps VP9 up to UHD (the universal playback profile).
        std::function<QCoro::Task<bool>()> preferKeptVp9;
        Route subtitleRoute;
        Route galleryRoute;
    };

    explicit StartDownloadUseCase(Dependencies dependencies);

    QCoro::Task<Result<DownloadEntity>> start(StartDownloadRequest request) override;

    YtDlpDownloadLaunch& launch() { return m_launch; }
    static CookieBrowserChoice
    cookieBrowserFor(const StartDownloadRequest& request,
                     const std::function<std::optional<QString>(const QString&)>& lookup);

private:
    QCoro::Task<Result<DownloadEntity>> checkAndRoute(StartDownloadRequest request);
    QCoro::Task<Result<DownloadEntity>> startYtdlp(StartDownloadRequest request, CookieBrowserChoice cookies,
                                                   VideoPlatform platform);

    Dependencies m_deps;
    DiskSpacePreflight m_preflight;
    YtDlpDownloadLaunch m_launch;
};

} // namespace korvel
