/*
 * Builds an empty mailbox when the provider is asked for one; it depends on no other provider.
 */
#include "core/services/uri_scheme/pending_website_download_deep_link.h"

namespace korvel {

const Provider<WebsiteDownloadDeepLinkMailbox> pendingWebsiteDownloadDeepLinkProvider(
    QStringLiteral("pendingWebsiteDownloadDeepLinkProvider"),
    [](ProviderRef&) { return std::make_shared<WebsiteDownloadDeepLinkMailbox>(); });

} // namespace korvel
