#pragma once

#include "features/url_intake/domain/popup_action_result.h"

#include <QCoroTask>

namespace korvel {

// The floating capture popup's side of the downloads it asked for.
class CapturePopupReports {
public:
    virtual ~CapturePopupReports() = default;

    virtual QCoro::Task<void> setActionResult(PopupActionResult result) = 0;
    virtual void registerPopupOriginatedDownloadId(QString operationId, qint64 downloadId) = 0;
    virtual void registerPopupStartFailure(QString operationId) = 0;
    // Lets the capture offer the URL again.
    virtual void allowDownloadRetry(QString url) = 0;
};

} // namespace korvel
