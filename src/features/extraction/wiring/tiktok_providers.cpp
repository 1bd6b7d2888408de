/*
 * Chains three TikTok providers: a request queue, the resolver client that is given this queue,
 * and the catalog that asks the client through a callback. The client reads the queue, so a
 * rebuilt client goes on with the same one, while the catalog watches the client and is rebuilt
 * with it.
 */
#include "features/extraction/wiring/tiktok_providers.h"

#include "core/config/build_constants.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/extraction/data/tiktok/tikwm_data_source.h"
#include "features/extraction/data/tiktok/tikwm_request_queue.h"

namespace korvel {

const Provider<TikwmRequestQueue>
    tikwmRequestQueueProvider(QStringLiteral("tikwmRequestQueueProvider"), [](ProviderRef& ref) {
        return std::make_shared<TikwmRequestQueue>(ref.readShared(clockProvider), ref.readShared(timerSourceProvider));
    });

const Provider<TikwmDataSource> tikwmDataSourceProvider(QStringLiteral("tikwmDataSourceProvider"), [](ProviderRef& ref) {
    TikwmDataSource::Options options;
    options.host = QString::fromLatin1(build::kTikwmHost);
    options.queue = ref.readShared(tikwmRequestQueueProvider);
    options.timers = ref.readShared(timerSourceProvider);
    return std::make_shared<TikwmDataSource>(std::move(options));
});

const Provider<TikTokCatalogDataSource>
    tiktokCatalogDataSourceProvider(QStringLiteral("tiktokCatalogDataSourceProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<TikwmDataSource> source = ref.watchShared(tikwmDataSourceProvider);
        TikTokCatalogDataSource::Options options;
        // The catalog gets a function and not the client itself; the captured shared pointer keeps
        // the client alive as long as the catalog holds that function.
        options.resolve = [source](QString url, std::optional<QString> proxyUrl) {
            return source->resolvePost(std::move(url), std::move(proxyUrl));
        };
        options.clock = ref.readShared(clockProvider);
        return std::make_shared<TikTokCatalogDataSource>(std::move(options));
    });

} // namespace korvel
