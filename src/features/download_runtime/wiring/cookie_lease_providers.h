#pragma once

#include "core/auth/cookie_lease_file.h"
#include "core/platform/clock.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class ProviderContainer;
template <class T, class Arg> class CurrentFamilyValue;

// The private per-user folder the leases are written to.
extern const Provider<QString> cookieLeaseDirectoryProvider;

// The web view's cookies for a download URL as Netscape text, or none;
// throws CookieSnapshotTimedOut when the copy does not finish in time.
using CookieSnapshotForUrl = std::function<QCoro::Task<std::optional<QString>>(QString url)>;
extern const Provider<CookieSnapshotForUrl> cookieSnapshotForUrlProvider;

// A lease of the web view's cookies for a URL, a new file per entry: none
// without cookies or when the file cannot be written; only a snapshot
// time-out reaches the reader.
extern const ProviderFamily<AsyncValue<CookieLease>, QString> cookiesFileForUrlProvider;

// A fresh lease for the URL. The family entry is built anew and dropped
// again at once, so the file lives exactly as long as the caller holds it.
QCoro::Task<CookieLease> takeCookieLease(ProviderContainer& container, QString url);
// The same over the lease family alone, for an owner that keeps it.
using CookieLeaseEntries = CurrentFamilyValue<AsyncValue<CookieLease>, QString>;
QCoro::Task<CookieLease> takeCookieLease(CookieLeaseEntries leases, QString url);

// Deletes the lease files a crashed run left behind: plain files named as
// leases whose last change is more than a day before `now`. Never fails.
void sweepStaleCookieLeases(const QString& folder, Instant now);

} // namespace korvel
