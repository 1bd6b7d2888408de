/*
 * Builds the snapshot service from the app's clock and the site domains. The service takes the
 * domains by value, so it goes on accepting the hosts it was built with for as long as it lives.
 */
#include "core/services/youtube_snapshot/youtube_snapshot_providers.h"

#include "core/auth/site_domains.h"
#include "core/auth/site_domains_provider.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/youtube_snapshot/youtube_web_view_snapshot_service.h"

namespace korvel {

const Provider<YouTubeWebViewSnapshotService> youtubeWebViewSnapshotServiceProvider(
    QStringLiteral("youtubeWebViewSnapshotServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<YouTubeWebViewSnapshotService>(ref.readShared(clockProvider),
                                                               *ref.watchShared(siteDomainsProvider));
    });

} // namespace korvel
