/*
 * Wires the light previews of copied URLs: the service gets its endpoints, a network client behind
 * the application's proxy, a user agent and a fetcher for TikTok photo posts. The fetcher is a
 * closure over the catalog source, the proxy source and the URL classifier, and each call runs a
 * coroutine that turns a post's catalog into a VideoPreview. The container's disposal also
 * disposes the service.
 */
#include "features/download_submission/wiring/preview_providers.h"

#include "core/config/app_constants.h"
#include "core/config/brand_config.h"
#include "core/network/proxy_url.h"
#include "core/network/shared_http_client.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_model/domain/entities/tiktok_catalog.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/extraction/wiring/tiktok_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/download_submission/data/lightweight_preview_service.h"

#include <QNetworkAccessManager>
#include <QProcessEnvironment>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

PreviewEndpoints endpointsFromEnvironment() {
    const QString origin = QProcessEnvironment::systemEnvironment().value(u"KORVEL_PREVIEW_ORIGIN"_s);
    const QUrl parsed(origin, QUrl::StrictMode);
    if (origin.isEmpty() || !parsed.isValid() || parsed.host().isEmpty())
        return PreviewEndpoints::defaults();
    return PreviewEndpoints::at(parsed);
}

// A brand shown as App at version 1.2 gives "App/1.2 (website)", encoded as UTF-8.
QByteArray apiUserAgent() {
    const BrandConfig& brand = BrandConfig::current();
    return (brand.displayName() + u"/"_s + AppConstants::version() + u" ("_s + brand.websiteUrl() + u")"_s).toUtf8();
}

// The arguments are taken by value because the coroutine still uses them after its suspension,
// when the caller's own copies may be gone.
QCoro::Task<VideoPreview> tikTokPhotoPreview(std::shared_ptr<TikTokCatalogDataSource> catalogs,
                                             std::shared_ptr<ProxySource> proxy,
                                             std::shared_ptr<UrlPatternService> classifier, QString url) {
    // The proxy route is captured per call, so a later preview can take a different route from an
    // earlier one.
    const ProxyRouteSnapshot route = captureProxyRoute(*proxy);
    auto extracting = catalogs->extractCatalog(url, route.proxyUrl);
    const TikTokPostCatalog catalog = co_await std::move(extracting);
    VideoPreview preview;
    preview.rawUrl = url;
    preview.platform = VideoPlatform::tiktok;
    preview.urlType = UrlType::video;
    // The id found in the URL wins; the catalog's post id fills in when the classifier finds none.
    preview.itemId = classifier->classify(url).itemId.value_or(catalog.postId);
    preview.title = catalog.title;
    preview.uploader = catalog.author;
    preview.thumbnailUrl = catalog.thumbnailUrl;
    // An absent author counts like an empty one: no title with author "ana" gives true, no title
    // and no author gives false.
    preview.hasFetchedMetadata = !catalog.title.isEmpty() || !catalog.author.value_or(QString()).isEmpty();
    co_return preview;
}

} // namespace

// The function-local static makes containers in one process share a single instance, which
// outlives each of them.
const Provider<UrlPatternService> urlPatternServiceProvider(u"urlPatternServiceProvider"_s, [](ProviderRef&) {
    static const auto shared = std::make_shared<UrlPatternService>();
    return shared;
});

const Provider<LightweightPreviewService>
    lightweightPreviewServiceProvider(u"lightweightPreviewServiceProvider"_s, [](ProviderRef& ref) {
        const PreviewEndpoints endpoints = endpointsFromEnvironment();
        auto client = std::make_unique<QNetworkAccessManager>();
        client->setProxyFactory(SharedHttpClient::newToolsProxyFactory());
        LightweightPreviewService::Options options;
        options.endpoints = endpoints;
        options.apiUserAgent = apiUserAgent();
        options.photoFetcher = [catalogs = ref.watchShared(tiktokCatalogDataSourceProvider),
                                proxy = ref.readShared(proxySnapshotResolverProvider),
                                classifier = ref.watchShared(urlPatternServiceProvider)](QString url) {
            return tikTokPhotoPreview(catalogs, proxy, classifier, std::move(url));
        };
        auto service = std::make_shared<LightweightPreviewService>(std::move(client),
                                                                   ref.watchShared(timerSourceProvider),
                                                                   std::move(options));
        // The callback holds a plain pointer so that it does not become another owner of the
        // service; the service must still be alive when it runs.
        ref.onDispose([raw = service.get()] { raw->dispose(); });
        return service;
    });

} // namespace korvel
