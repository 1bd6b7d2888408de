#pragma once

#include "features/download_model/domain/entities/download_error_code.h"

#include <QString>

namespace korvel {

// What the failed downloads' repairs carry out.
class FailedDownloadRepairActions {
public:
    virtual ~FailedDownloadRepairActions() = default;

    // Checks for a newer yt-dlp unless an update failed recently.
    virtual void checkBlockedExtractor() = 0;
    // Updates yt-dlp.
    virtual void updateExtractor() = 0;
    virtual void signIn(const QString& url, qint64 id, bool freshSession) = 0;
    virtual bool retriedAfterSignIn(qint64 id) const = 0;
    virtual void repairJsRuntime() = 0;
    // Shows the failure's hint for 6 s, as an error or as information.
    virtual void showHint(DownloadErrorCode kind, bool error) = 0;
};

} // namespace korvel
