#pragma once

#include "core/auth/cookie_lease_file.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "features/download_runtime/data/run_sources/cookie_leases.h"

#include <QString>

namespace korvel {

// The private per-user folder the leases are written to.
extern const Provider<QString> cookieLeaseDirectoryProvider;

// The web view's cookies for a download URL, as the leases read them.
extern const Provider<CookieSnapshots> cookieSnapshotForUrlProvider;

// The fresh leases, written into that folder from those cookies.
extern const Provider<FreshCookieLeases> freshCookieLeasesProvider;

// One lease per URL kept for the readers that share it until the entry is
// dropped (a sign-in drops it, so the next reader writes the new cookies).
extern const ProviderFamily<AsyncValue<CookieLease>, QString> cookiesFileForUrlProvider;

} // namespace korvel
