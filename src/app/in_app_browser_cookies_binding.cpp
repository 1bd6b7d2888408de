/*
 * Builds two provider overrides that put the web view cookie snapshot service behind the
 * interfaces the download features ask for. Both obtain the service through the provider ref and
 * wrap it in closures that share ownership of it, so this code requests no cookies until a closure
 * is called. The first override forwards its calls unchanged, while the second goes through
 * netscapeOrTimedOut, which swaps one exception type for another.
 */
#include "app/in_app_browser_cookies_binding.h"

#include "core/auth/web_view_cookie_snapshot_service.h"
#include "core/providers/provider_container.h"
#include "core/services/web_view/web_view_providers.h"
#include "core/auth/cookie_snapshot_errors.h"
#include "features/ytdlp/data/ytdlp/in_app_browser_cookies.h"
#include "features/downloads/presentation/cookie_lease_providers.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"

namespace korvel {

namespace {

// Takes both arguments by value so that the coroutine frame owns them across the suspension;
// references could dangle once the caller has returned. Only the service's timeout exception is
// translated: any other exception leaves through the co_await unchanged, and an empty optional is
// returned as it came.
QCoro::Task<std::optional<QString>> netscapeOrTimedOut(std::shared_ptr<WebViewCookieSnapshotService> snapshots,
                                                       QString url) {
    bool timedOut = false;
    std::optional<QString> text;
    try {
        auto reading = snapshots->netscapeForDownloadUrlOrThrow(std::move(url));
        text = co_await std::move(reading);
    } catch (const WebViewCookieSnapshotTimeoutException&) {
        timedOut = true;
    }
    // Thrown after the handler: GCC 12 mishandles a throw from a catch block in a coroutine.
    if (timedOut)
        throw CookieSnapshotTimedOut();
    co_return text;
}

} // namespace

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

ProviderOverride cookieSnapshotForUrlOverride() {
    return cookieSnapshotForUrlProvider.overrideWith([](ProviderRef& ref) {
        const std::shared_ptr<WebViewCookieSnapshotService> snapshots =
            ref.watchShared(webViewCookieSnapshotServiceProvider);
        return std::make_shared<CookieSnapshotForUrl>([snapshots](QString url) {
            return netscapeOrTimedOut(snapshots, std::move(url));
        });
    });
}

} // namespace korvel
