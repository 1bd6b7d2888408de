#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "features/download_model/domain/entities/download_error_code.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace korvel {

struct DownloadEntity;

// What a download that has just failed asks of the home screen.
struct FailedDownloadRepair {
    enum class Action {
        none,
        // Update yt-dlp and tell the user why.
        updateExtractor,
        // Sign in to the site again and retry the download.
        signIn,
        // Reinstall the JavaScript runtime and show the hint.
        repairJsRuntime,
        // Show the hint as an error.
        showHint,
    };

    qint64 id = 0;
    QString url;
    DownloadErrorCode kind = DownloadErrorCode::unknown;
    // The extractor looks blocked: check for a newer one.
    bool checkBlockedExtractor = false;
    Action action = Action::none;
    // Sign in with a fresh session: the stored one has expired.
    bool freshSession = false;
    bool operator==(const FailedDownloadRepair&) const = default;
};

// The repairs for the downloads of `next` that have just failed: failed now,
// present in `previous` and not failed there. Downloads an automatic retry
// is coming for are left to it; `retriedAfterSignIn` holds the downloads
// that already had their automatic sign-in.
QList<FailedDownloadRepair> failedDownloadRepairs(const DownloadRecords& previous,
                                                  const DownloadRecords& next,
                                                  const std::function<bool(qint64)>& recoveryPending,
                                                  const std::function<bool(qint64)>& retriedAfterSignIn);

} // namespace korvel
