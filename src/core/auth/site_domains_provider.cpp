#include "core/auth/site_domains_provider.h"

#include "core/auth/site_domains.h"
#include "core/providers/provider_container.h"

namespace korvel {

const Provider<SiteDomains> siteDomainsProvider(QStringLiteral("siteDomainsProvider"),
                                                [](ProviderRef&) { return SiteDomains{}; });

} // namespace korvel
