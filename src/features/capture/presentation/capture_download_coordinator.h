#pragma once

#include "core/network/proxy_url.h"
#include "features/capture/domain/capture_download_request.h"
#include "features/capture/domain/capture_operation_tracker.h"
#include "features/capture/domain/capture_request_queue.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

struct ActivePresetState;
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
    };

    explicit CaptureDownloadCoordinator(Services services, QObject* parent = nullptr);

    // True when the request was handled here (a failure reported to the
    // popup counts), false when the home flow must take it.
    QCoro::Task<bool> tryStartDirectDownload(CaptureDownloadRequest request, ProxyRouteSnapshot route);
    // Sends the popup the results of the operations that ended between the lists.
    void handleDownloadsStateChange(const QList<DownloadEntity>& previous, const QList<DownloadEntity>& next);
    CaptureOperationTracker& tracker() { return m_tracker; }
    // Failures and sign-in requests first let the capture offer the URL again.
    void emitActionResult(PopupActionResult result);

private:
    QCoro::Task<bool> startDirectDownload(CaptureDownloadRequest request, ProxyRouteSnapshot route);
    QCoro::Task<> send(PopupActionResult result);

    Services m_services;
    CaptureOperationTracker m_tracker;
    CaptureRequestQueue m_queue;
};

} // namespace korvel
