#pragma once

#include "core/auth/cookie_lease_file.h"
#include "core/platform/clock.h"
#include "features/download_runtime/data/run_sources/cookie_leases.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class WebViewCookieSnapshotService;

// The leases of the web view's cookies for download URLs, written into one
// private folder on one clock.
class CookieLeaseWriter final {
public:
    CookieLeaseWriter(QString folder, std::shared_ptr<const Clock> clock);

    // The web view's cookies for the URL as Netscape text, or none; a copy
    // that overran its time is reported as CookieSnapshotTimedOut.
    static QCoro::Task<std::optional<QString>> netscapeOf(std::shared_ptr<WebViewCookieSnapshotService> snapshots,
                                                          QString url);

    // A lease of the cookies `snapshot` gives for the URL, written after the
    // stale leases in the folder are swept: none without cookies or when the
    // file cannot be written; only a snapshot time-out reaches the reader.
    // The snapshot is asked before the first wait.
    QCoro::Task<CookieLease> lease(const CookieSnapshotForUrl& snapshot, QString url) const;

private:
    static QCoro::Task<CookieLease> written(CookieSnapshotForUrl snapshot, QString url, QString folder,
                                            std::shared_ptr<const Clock> clock);

    QString m_folder;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace korvel
