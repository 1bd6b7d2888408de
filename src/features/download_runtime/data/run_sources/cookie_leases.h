#pragma once

#include "core/auth/cookie_lease_file.h"
#include "core/platform/clock.h"
#include "core/providers/async_value.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

template <class T, class Arg> class CurrentFamilyValue;

// The web view's cookies for a download URL as Netscape text, or none;
// throws CookieSnapshotTimedOut when the copy does not finish in time.
class CookieSnapshots {
public:
    virtual ~CookieSnapshots() = default;
    virtual QCoro::Task<std::optional<QString>> netscapeFor(QString url) = 0;
};

// A fresh lease of the web view's cookies for a URL, a new file each time:
// none without cookies or when the file cannot be written; only a snapshot
// time-out (CookieSnapshotTimedOut) reaches the caller. The file lives
// exactly as long as the caller holds the lease.
class FreshCookieLeases {
public:
    virtual ~FreshCookieLeases() = default;
    virtual QCoro::Task<CookieLease> lease(QString url) const = 0;
};

// The leases kept per URL for the readers that share one file (a profile's
// pages): each entry lives until it is dropped, as a sign-in drops the URL's.
using CookieLeaseEntries = CurrentFamilyValue<AsyncValue<CookieLease>, QString>;

// Deletes the lease files a crashed run left behind: plain files named as
// leases whose last change is more than a day before `now`. Never fails.
void sweepStaleCookieLeases(const QString& folder, Instant now);

} // namespace korvel
