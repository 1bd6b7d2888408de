/*
 * Wires the web view services together as a chain of providers: the environment service feeds the
 * cookie extractor, the extractor feeds the snapshot service, and the snapshots feed the list of
 * all platform cookies. The links are functions that capture the service before them, so a cookie
 * store is asked for when a function is called.
 */
#include "core/services/web_view/web_view_providers.h"

#include "core/auth/native_cookie_extractor.h"
#include "core/auth/site_domains.h"
#include "core/auth/web_view_cookie_manager.h"
#include "core/auth/web_view_cookie_snapshot_service.h"
#include "core/config/brand_config.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/web_view/web_view_environment_service.h"

#include <QCoreApplication>

namespace korvel {

const Provider<WebViewEnvironmentService> webViewEnvironmentServiceProvider(
    QStringLiteral("webViewEnvironmentServiceProvider"), [](ProviderRef& ref) {
        // applicationDirPath() needs a QCoreApplication, so it is called in the builder and not
        // while the globals are initialised; the web engine library is looked for in that folder.
        return std::make_shared<WebViewEnvironmentService>(WebViewEnvironmentService::Options::standard(
            ref.readShared(pathServiceProvider), BrandConfig::current().id().toLower(),
            QCoreApplication::applicationDirPath()));
    });

const Provider<NativeCookieExtractor> nativeCookieExtractorProvider(
    QStringLiteral("nativeCookieExtractorProvider"), [](ProviderRef& ref) {
        // The weak pointer keeps the extractor from holding the environment service alive; once
        // that is gone, the function answers a null store.
        std::weak_ptr<WebViewEnvironmentService> environment = ref.watchShared(webViewEnvironmentServiceProvider);
        auto managers = [environment]() -> QCoro::Task<std::shared_ptr<WebViewCookieManager>> {
            // Locked before the first co_await, as the capture lives in the lambda and not in the
            // coroutine's frame; the local then holds the service until its answer has come.
            const auto service = environment.lock();
            if (!service)
                co_return std::shared_ptr<WebViewCookieManager>();
            auto reading = service->cookieManager();
            co_return co_await std::move(reading);
        };
        return std::make_shared<NativeCookieExtractor>(std::move(managers), *ref.watchShared(siteDomainsProvider));
    });

const Provider<WebViewCookieSnapshotService> webViewCookieSnapshotServiceProvider(
    QStringLiteral("webViewCookieSnapshotServiceProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<NativeCookieExtractor> extractor = ref.watchShared(nativeCookieExtractorProvider);
        // Both functions share ownership of the extractor, so it lives as long as either of them
        // is kept.
        auto reader = [extractor](QString domain) { return extractor->getCookiesForDomain(std::move(domain)); };
        auto readDomain = [extractor](const QString& platform) {
            return extractor->domains().snapshotReadDomain(platform);
        };
        return std::make_shared<WebViewCookieSnapshotService>(std::move(reader), std::move(readDomain),
                                                              ref.readShared(timerSourceProvider),
                                                              ref.readShared(clockProvider));
    });

const Provider<AsyncValue<QList<PlatformCookie>>> allPlatformCookiesProvider(
    QStringLiteral("allPlatformCookiesProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<WebViewCookieSnapshotService> snapshots =
            ref.watchShared(webViewCookieSnapshotServiceProvider);
        auto forUrl = [snapshots](QString url) { return snapshots->netscapeForUrl(std::move(url)); };
        // The clock is read once, and the same moment is passed for the whole list.
        return AsyncValue<QList<PlatformCookie>>(readAllPlatformCookies(
            std::move(forUrl), *ref.watchShared(siteDomainsProvider), ref.readShared(clockProvider)->now()));
    });

} // namespace korvel
