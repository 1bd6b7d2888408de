#pragma once

#include "core/errors/result.h"
#include "core/network/proxy_url.h"
#include "features/capture/domain/capture_download_request.h"
#include "features/capture/domain/capture_operation_tracker.h"
#include "features/capture/domain/capture_request_queue.h"
#include "features/capture/domain/capture_selection.h"
#include "features/download_model/domain/entities/download_records.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvel {

struct ActivePresetState;
class CaptureHomeFlow;
class CapturePopupSide;

// The snapshot a popup request carries from the moment the main window took it.
CapturePresetSnapshot capturePresetSnapshotOf(const ActivePresetState& state);

// Carries out the popup's direct downloads where it can without the main
// window, and reports to the popup how the downloads it started end.
class CaptureDownloadCoordinator final : public QObject {
    Q_OBJECT
public:
    // Throws std::invalid_argument naming a missing port.
    CaptureDownloadCoordinator(std::shared_ptr<CapturePopupSide> popup, std::shared_ptr<CaptureHomeFlow> home,
                               QObject* parent = nullptr);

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
    // Lets the capture offer the URL again; a refusal is only logged.
    void allowRetry(const QString& url);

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

    std::shared_ptr<CapturePopupSide> m_popup;
    std::shared_ptr<CaptureHomeFlow> m_home;
    CaptureOperationTracker m_tracker;
    CaptureRequestQueue m_queue;
};

} // namespace korvel
