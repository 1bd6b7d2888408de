#pragma once

#include "features/url_intake/domain/capture_popup_reports.h"

#include "core/providers/current_value.h"

#include <memory>

namespace korvel {

class CaptureDownloadCoordinator;

// What the home flow reports of a popup request it took over goes to the
// coordinator that follows the popup's operations: the downloads join their
// operation, so its result reaches the popup once they end.
class CoordinatorCapturePopupReports final : public CapturePopupReports {
public:
    // The coordinator is read at each report: it is made after the home flow.
    explicit CoordinatorCapturePopupReports(CurrentValue<CaptureDownloadCoordinator> coordinator);

    QCoro::Task<void> setActionResult(PopupActionResult result) override;
    void registerPopupOriginatedDownloadId(QString operationId, qint64 downloadId) override;
    void registerPopupStartFailure(QString operationId) override;
    void allowDownloadRetry(QString url) override;

private:
    CurrentValue<CaptureDownloadCoordinator> m_coordinator;
};

} // namespace korvel
