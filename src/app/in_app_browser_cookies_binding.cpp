#include "app/in_app_browser_cookies_binding.h"

#include "core/auth/web_view_cookie_snapshot_service.h"
#include "core/providers/provider_container.h"
#include "core/services/web_view/web_view_providers.h"
#include "features/downloads/data/ytdlp/in_app_browser_cookies.h"

namespace korvel {

ProviderOverride inAppBrowserCookiesOverride() {
    return inAppBrowserCookiesProvider.overrideWith([](ProviderRef& ref) {
        const std::shared_ptr<WebViewCookieSnapshotService> snapshots =
            ref.watchShared(webViewCookieSnapshotServiceProvider);
        InAppBrowserCookies cookies;
        cookies.forDownloadUrl = [snapshots](QString url) {
            return snapshots->netscapeForDownloadUrl(std::move(url));
        };
        cookies.forRequestUrls = [snapshots](QStringList urls, std::optional<QString> checkedOriginHost) {
            return snapshots->netscapeForRequestUrls(std::move(urls), std::move(checkedOriginHost));
        };
        return cookies;
    });
}

} // namespace korvel
