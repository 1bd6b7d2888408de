#pragma once

#include "core/providers/mailbox.h"
#include "core/providers/provider.h"
#include "core/services/uri_scheme/website_download_deep_link.h"

namespace korvel {

// A website link on its way to the shell, which may not exist yet when the
// link arrives: the shell takes it once, whenever it starts listening.
using WebsiteDownloadDeepLinkMailbox = Mailbox<WebsiteDownloadDeepLinkRequest>;

extern const Provider<WebsiteDownloadDeepLinkMailbox> pendingWebsiteDownloadDeepLinkProvider;

} // namespace korvel
