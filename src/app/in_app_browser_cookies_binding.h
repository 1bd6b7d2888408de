#pragma once

#include "core/providers/provider.h"

namespace korvel {

// Hands the downloads the cookies of the in-app browser's profile.
ProviderOverride inAppBrowserCookiesOverride();
// The same cookies for the cookie leases, with a copy that overran its time
// reported as CookieSnapshotTimedOut.
ProviderOverride cookieSnapshotForUrlOverride();

} // namespace korvel
