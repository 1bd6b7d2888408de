#include "features/capture/presentation/coordinator_capture_popup_reports.h"

#include "features/capture/presentation/capture_download_coordinator.h"

namespace korvel {

namespace {

std::optional<QString> presentId(const QString& operationId) {
    return operationId.isEmpty() ? std::nullopt : std::optional<QString>(operationId);
}

} // namespace

CoordinatorCapturePopupReports::CoordinatorCapturePopupReports(
    CurrentValue<CaptureDownloadCoordinator> coordinator)
    : m_coordinator(std::move(coordinator)) {}

QCoro::Task<void> CoordinatorCapturePopupReports::setActionResult(PopupActionResult result) {
    m_coordinator()->emitActionResult(std::move(result));
    co_return;
}

void CoordinatorCapturePopupReports::registerPopupOriginatedDownloadId(QString operationId,
                                                                       qint64 downloadId) {
    // The home screen opened the operation under its id with the URL; a row
    // without an open operation is followed on its own.
    m_coordinator()->tracker().registerDownload(downloadId, presentId(operationId), QString());
}

void CoordinatorCapturePopupReports::registerPopupStartFailure(QString operationId) {
    if (!operationId.isEmpty())
        m_coordinator()->tracker().startFailed(operationId);
}

void CoordinatorCapturePopupReports::allowDownloadRetry(QString url) {
    m_coordinator()->allowRetry(url);
}

} // namespace korvel
