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
class DownloadTexts;
class FreeSpaceProbe;
class KeptVp9Probe;
class ProcessWorkAdmissionGate;
class ServedCookieBrowsers;

// The single entry through which every new download is created. It checks
// that the start may run, refuses what cannot succeed, chooses the engine
// route from the quality's locator, and answers with the row as soon as it
// exists and is downloading or queued; the engine run goes on unawaited.
class StartDownloadUseCase final : public DownloadStarter,
                                   public std::enable_shared_from_this<StartDownloadUseCase> {
public:
    struct Dependencies {
        YtDlpRunServices run;
        std::shared_ptr<const FreeSpaceProbe> freeSpace;
        // The user's private temporary folder, whose volume holds the workspaces.
        QString temporaryFolder;
        std::shared_ptr<const DownloadTexts> texts;
        // Whether the app takes on new work now (not while an update installs).
        std::shared_ptr<ProcessWorkAdmissionGate> workAdmissionGate;
        // The Wi-Fi-only rule of the user's settings.
        std::shared_ptr<const DownloadDispatchGuard> dispatchGuard;
        std::shared_ptr<DownloadStartRoute> subtitleRoute;
        std::shared_ptr<DownloadStartRoute> galleryRoute;
        std::shared_ptr<const ServedCookieBrowsers> servedCookieBrowsers;
        std::shared_ptr<KeptVp9Probe> keptVp9;
    };

    // The run's settings and every port above are required: a missing one
    // throws std::invalid_argument naming it.
    explicit StartDownloadUseCase(Dependencies dependencies);

    QCoro::Task<Result<DownloadEntity>> start(StartDownloadRequest request) override;

    YtDlpDownloadLaunch& launch() { return m_launch; }

private:
    CookieBrowserChoice cookieBrowserFor(const StartDownloadRequest& request) const;
    QCoro::Task<Result<DownloadEntity>> checkAndRoute(StartDownloadRequest request);
    QCoro::Task<Result<DownloadEntity>> startYtdlp(StartDownloadRequest request, CookieBrowserChoice cookies,
                                                   VideoPlatform platform);

    Dependencies m_deps;
    DiskSpacePreflight m_preflight;
    YtDlpDownloadLaunch m_launch;
};

} // namespace korvel
