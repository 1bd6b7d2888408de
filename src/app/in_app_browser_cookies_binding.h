#pragma once

#include "core/providers/provider.h"

namespace korvel {

// Hands the downloads the cookies of the in-app browser's profile.
ProviderOverride inAppBrowserCookiesOverride();

} // namespace korvel
