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

// The web view's own cookie store as the snapshots of leases; a copy that
// overran its time is reported as CookieSnapshotTimedOut.
class WebViewCookieSnapshots final : public CookieSnapshots {
public:
    explicit WebViewCookieSnapshots(std::shared_ptr<WebViewCookieSnapshotService> snapshots);

    QCoro::Task<std::optional<QString>> netscapeFor(QString url) override;

private:
    std::shared_ptr<WebViewCookieSnapshotService> m_snapshots;
};

// The leases of the web view's cookies for download URLs, written into one
// private folder on one clock, each after the stale leases there are swept.
// The snapshot is asked before the first wait.
class CookieLeaseWriter final : public FreshCookieLeases {
public:
    CookieLeaseWriter(QString folder, std::shared_ptr<const Clock> clock, std::shared_ptr<CookieSnapshots> snapshots);

    QCoro::Task<CookieLease> lease(QString url) const override;

private:
    static QCoro::Task<CookieLease> written(std::shared_ptr<CookieSnapshots> snapshots, QString url, QString folder,
                                            std::shared_ptr<const Clock> clock);

    QString m_folder;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<CookieSnapshots> m_snapshots;
};

} // namespace korvel
