#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/errors/result.h"
#include "core/network/proxy_url.h"
#include "features/capture/domain/capture_download_request.h"
#include "features/capture/domain/capture_operation_tracker.h"
#include "features/capture/domain/capture_request_queue.h"
#include "features/capture/domain/capture_selection.h"
#include "features/extraction/domain/usecases/extraction_request.h"
#include "features/settings/domain/platform_quality_preference.h"
#include "features/settings/domain/settings_state.h"
#include "features/url_intake/domain/batch_download_plan.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

struct ActivePresetState;
class CookieLeaseFile;
class FloatingWindow;

// The snapshot a popup request carries from the moment the main window took it.
CapturePresetSnapshot capturePresetSnapshotOf(const ActivePresetState& state);

// Carries out the popup's direct downloads where it can without the main
// window, and reports to the popup how the downloads it started end.
class CaptureDownloadCoordinator final : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::function<ActivePresetState()> activePreset;
        // The popup's handle; none while there is no popup.
        std::function<std::shared_ptr<FloatingWindow>()> window;
        // Lets the capture offer the URL again.
        std::function<void(const QString& url)> allowRetry;
        // A failed download that will still be retried by itself.
        std::function<bool(qint64 downloadId)> willRetry;

        // The extraction, shared with the home flow: its cache, the cookie
        // file of a URL (a lease held for the run; none without cookies), the
        // browsers to read cookies from, the extractor.
        std::function<SettingsState()> settings;
        std::function<std::optional<VideoInfo>(QString url)> cachedExtraction;
        std::function<void(QString url, VideoInfo info)> rememberExtraction;
        std::function<QCoro::Task<std::shared_ptr<const CookieLeaseFile>>(QString url)> cookiesFileForUrl;
        std::function<std::optional<QString>()> cookiesFromBrowser;
        std::function<QStringList()> cookiesFromBrowserFallbackChain;
        std::function<QCoro::Task<Result<VideoInfo>>(ExtractionRequest request)> extractVideoInfo;
        // The remembered choice of a site.
        std::function<std::optional<PlatformQualityPreference>(VideoPlatform platform)> platformPreference;
        // Starts the selection now, whatever the auto-start setting says,
        // into its folder or the download folder.
        std::function<QCoro::Task<DownloadStartResult>(VideoInfo info, CaptureSelection selection,
                                                       ProxyRouteSnapshot route)>
            startSelected;
        // A download row by id, none when it is not in the list.
        std::function<std::optional<DownloadEntity>(qint64 downloadId)> download;
    };

    explicit CaptureDownloadCoordinator(Services services, QObject* parent = nullptr);

    // True when the request was handled here (a failure reported to the
    // popup counts), false when the home flow must take it.
    QCoro::Task<bool> tryStartDirectDownload(CaptureDownloadRequest request, ProxyRouteSnapshot route);
    // The format taken without asking; none when the user must choose.
    std::optional<CaptureSelection> selectDownload(const VideoInfo& info,
                                                   const std::optional<CapturePresetSnapshot>& snapshot) const;
    // Sends the popup the results of the operations that ended between the lists.
    void handleDownloadsStateChange(const DownloadRecords& previous, const DownloadRecords& next);
    CaptureOperationTracker& tracker() { return m_tracker; }
    // Failures and sign-in requests first let the capture offer the URL again.
    void emitActionResult(PopupActionResult result);

private:
    QCoro::Task<bool> startDirectDownload(CaptureDownloadRequest request, ProxyRouteSnapshot route);
    // The download of a checked URL; throws what the resolution or the start throws.
    QCoro::Task<bool> startValidDownload(CaptureDownloadRequest request, ProxyRouteSnapshot route, QString url);
    QCoro::Task<Result<VideoInfo>> resolveVideoInfo(QString url, ProxyRouteSnapshot route);
    // A failure with its readable message (none: the generic text); with
    // `engineText` the message becomes the hint of its error code.
    void emitFailure(const std::optional<QString>& message, const CaptureDownloadRequest& request,
                     bool engineText = false);
    QCoro::Task<> send(PopupActionResult result);

    Services m_services;
    CaptureOperationTracker m_tracker;
    CaptureRequestQueue m_queue;
};

} // namespace korvel
