/*
 * Registers the in-app browser's cookie source, built over the shared web view snapshot service
 * and handed out under its interface type.
 */
#include "features/ytdlp/data/ytdlp/in_app_browser_cookies.h"

#include "core/providers/provider_container.h"
#include "core/services/web_view/web_view_providers.h"

namespace korvel {

const Provider<InAppBrowserCookies> inAppBrowserCookiesProvider(
    QStringLiteral("inAppBrowserCookiesProvider"), [](ProviderRef& ref) {
        return std::shared_ptr<InAppBrowserCookies>(
            std::make_shared<WebViewBrowserCookies>(ref.watchShared(webViewCookieSnapshotServiceProvider)));
    });

} // namespace korvel
