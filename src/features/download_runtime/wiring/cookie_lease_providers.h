#pragma once

#include "core/auth/cookie_lease_file.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "features/download_runtime/data/run_sources/cookie_leases.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

class ProviderContainer;

// The private per-user folder the leases are written to.
extern const Provider<QString> cookieLeaseDirectoryProvider;

// The web view's cookies for a download URL, as the leases read them.
extern const Provider<CookieSnapshots> cookieSnapshotForUrlProvider;

// A lease of the web view's cookies for a URL, a new file per entry: none
// without cookies or when the file cannot be written; only a snapshot
// time-out reaches the reader.
extern const ProviderFamily<AsyncValue<CookieLease>, QString> cookiesFileForUrlProvider;

// A fresh lease for the URL from the container's lease family.
QCoro::Task<CookieLease> takeCookieLease(ProviderContainer& container, QString url);

} // namespace korvel
