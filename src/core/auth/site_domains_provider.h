#pragma once

#include "core/providers/provider.h"

namespace korvel {

struct SiteDomains;

// The host names behind the site roles; tests override it with local hosts.
extern const Provider<SiteDomains> siteDomainsProvider;

} // namespace korvel
