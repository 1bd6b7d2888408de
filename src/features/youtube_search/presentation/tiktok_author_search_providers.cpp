/*
 * Wires up the TikTok creator search through two providers. One builds the data source from the
 * shared HTTP client, request queue and timers; the other yields a function that makes notifiers
 * over that source. The source is obtained when the function is built, not on each call, so the
 * notifiers it makes share one source.
 */
#include "features/youtube_search/presentation/tiktok_author_search_providers.h"

#include "core/config/build_constants.h"
#include "core/network/shared_http_client.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/downloads/presentation/tiktok_providers.h"
#include "features/youtube_search/data/tiktok_author_search_data_source.h"
#include "features/youtube_search/presentation/creator_search_notifiers.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

const Provider<TikTokAuthorSearchDataSource>
    tiktokAuthorSearchDataSourceProvider(u"tiktokAuthorSearchDataSourceProvider"_s, [](ProviderRef& ref) {
        TikTokAuthorSearchDataSource::Options options;
        options.host = QString::fromLatin1(build::kTikwmHost);
        options.client = &SharedHttpClient::instance();
        options.queue = ref.readShared(tikwmRequestQueueProvider);
        options.timers = ref.readShared(timerSourceProvider);
        // The probe is built from the client and timers already placed in options, so those two
        // must be set first.
        options.probeHead = TikTokAuthorSearchDataSource::networkHeadProbe(*options.client, options.timers);
        return std::make_shared<TikTokAuthorSearchDataSource>(std::move(options));
    });

const Provider<std::function<std::shared_ptr<TikTokAuthorSearchNotifier>()>>
    tiktokAuthorSearchNotifierFactoryProvider(u"tiktokAuthorSearchNotifierFactoryProvider"_s, [](ProviderRef& ref) {
        const std::shared_ptr<TikTokAuthorSearchDataSource> source = ref.watchShared(tiktokAuthorSearchDataSourceProvider);
        return std::function<std::shared_ptr<TikTokAuthorSearchNotifier>()>([source] {
            // Each call makes a new notifier, whose two callbacks hold shares of the source and so
            // keep it alive while they exist.
            return std::make_shared<TikTokAuthorSearchNotifier>(
                [source](QString query) { return source->resolveShortLink(std::move(query)); },
                [source](QString query, qint64 cursor) { return source->search(std::move(query), cursor); });
        });
    });

} // namespace korvel
