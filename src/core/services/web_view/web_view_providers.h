#pragma once

#include "core/auth/platform_cookie.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"

namespace korvel {

class NativeCookieExtractor;
class WebViewCookieSnapshotService;
class WebViewEnvironmentService;
class YouTubeWebViewSnapshotService;
struct SiteDomains;

// The host names behind the site roles; tests override it with local hosts.
extern const Provider<SiteDomains> siteDomainsProvider;
extern const Provider<WebViewEnvironmentService> webViewEnvironmentServiceProvider;
extern const Provider<NativeCookieExtractor> nativeCookieExtractorProvider;
extern const Provider<WebViewCookieSnapshotService> webViewCookieSnapshotServiceProvider;
extern const Provider<YouTubeWebViewSnapshotService> youtubeWebViewSnapshotServiceProvider;
// The sites with a usable sign-in; invalidated after a sign-in or a clear.
extern const Provider<AsyncValue<QList<PlatformCookie>>> allPlatformCookiesProvider;

} // namespace korvel
