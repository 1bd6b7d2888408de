#pragma once

#include "core/auth/platform_cookie.h"
#include "core/auth/site_domains_provider.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "core/services/youtube_snapshot/youtube_snapshot_providers.h"

namespace korvel {

class NativeCookieExtractor;
class WebViewCookieSnapshotService;
class WebViewEnvironmentService;

extern const Provider<WebViewEnvironmentService> webViewEnvironmentServiceProvider;
extern const Provider<NativeCookieExtractor> nativeCookieExtractorProvider;
extern const Provider<WebViewCookieSnapshotService> webViewCookieSnapshotServiceProvider;
// The sites with a usable sign-in; invalidated after a sign-in or a clear.
extern const Provider<AsyncValue<QList<PlatformCookie>>> allPlatformCookiesProvider;

} // namespace korvel
