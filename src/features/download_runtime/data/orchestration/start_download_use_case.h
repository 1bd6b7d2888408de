#pragma once

#include "core/errors/result.h"
#include "features/download_runtime/data/orchestration/download_start_route.h"
#include "features/download_runtime/data/orchestration/ytdlp_download_launch.h"
#include "features/download_runtime/domain/orchestration/disk_space_preflight.h"
#include "features/download_runtime/domain/orchestration/download_starter.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class DownloadDispatchGuard;
class ProcessWorkAdmissionGate;

// The single entry through which every new download is created. It checks
// that the start may run, refuses what cannot succeed, chooses the engine
// route from the quality's locator, and answers with the row as soon as it
// exists and is downloading or queued; the engine run goes on unawaited.
class StartDownloadUseCase final : public DownloadStarter,
                                   public std::enable_shared_from_this<StartDownloadUseCase> {
public:
    struct Dependencies {
        YtDlpRunServices run;
        FreeSpaceProbe freeBytesAt;
        // The user's private temporary folder, whose volume holds the workspaces.
        QString temporaryFolder;
        ParameterizedText texts;
        // Whether the app takes on new work now (not while an update installs).
        std::shared_ptr<ProcessWorkAdmissionGate> workAdmissionGate;
        // The Wi-Fi-only rule of the user's settings.
        std::shared_ptr<const DownloadDispatchGuard> dispatchGuard;
        std::shared_ptr<DownloadStartRoute> subtitleRoute;
        std::shared_ptr<DownloadStartRoute> galleryRoute;
        // Optional.
        // The browser whose cookies served the extraction of a URL, while fresh.
        std::function<std::optional<QString>(const QString& url)> extractionCookieBrowser;
        // Whether the device keeps VP9 up to UHD (the universal playback profile).
        std::function<QCoro::Task<bool>()> preferKeptVp9;
    };

    // The run's settings, the work admission gate, the dispatch guard and
    // both routes are required: a missing one throws std::invalid_argument
    // naming it.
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
