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

// A fresh lease for the URL over a family of leases. The family entry is
// built anew and dropped again at once, so the file lives exactly as long as
// the caller holds it.
using CookieLeaseEntries = CurrentFamilyValue<AsyncValue<CookieLease>, QString>;
QCoro::Task<CookieLease> takeCookieLease(CookieLeaseEntries leases, QString url);

// Deletes the lease files a crashed run left behind: plain files named as
// leases whose last change is more than a day before `now`. Never fails.
void sweepStaleCookieLeases(const QString& folder, Instant now);

} // namespace korvel
