/*
 * Sets up the TikTok creator search: one data source configured from app services, and a factory
 * that makes a notifier for whoever asks. The notifiers differ in state but send their requests
 * through the same data source, and so through the same request queue.
 */
#include "features/youtube_search/wiring/tiktok_author_search_providers.h"

#include "core/config/build_constants.h"
#include "core/network/shared_http_client.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/extraction/wiring/tiktok_providers.h"
#include "features/youtube_search/data/tiktok_author_search_data_source.h"
#include "features/youtube_search/presentation/creator_search_notifiers.h"
#include "features/youtube_search/presentation/tiktok_author_search_notifier_factory.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

class DataSourceTikTokAuthorSearchFactory final : public TikTokAuthorSearchNotifierFactory {
public:
    explicit DataSourceTikTokAuthorSearchFactory(std::shared_ptr<TikTokAuthorSearchDataSource> source)
        : m_source(std::move(source)) {}

    // The lambdas hold their own shared pointer to the source instead of this, so a notifier may
    // outlive the factory that made it.
    std::shared_ptr<TikTokAuthorSearchNotifier> create() override {
        return std::make_shared<TikTokAuthorSearchNotifier>(
            [source = m_source](QString query) { return source->resolveShortLink(std::move(query)); },
            [source = m_source](QString query, qint64 cursor) { return source->search(std::move(query), cursor); });
    }

private:
    std::shared_ptr<TikTokAuthorSearchDataSource> m_source;
};

} // namespace

const Provider<TikTokAuthorSearchDataSource>
    tiktokAuthorSearchDataSourceProvider(u"tiktokAuthorSearchDataSourceProvider"_s, [](ProviderRef& ref) {
        TikTokAuthorSearchDataSource::Options options;
        options.host = QString::fromLatin1(build::kTikwmHost);
        options.client = &SharedHttpClient::instance();
        // Taken from the provider, not created here, so these searches line up with the other
        // users of that queue.
        options.queue = ref.readShared(tikwmRequestQueueProvider);
        options.timers = ref.readShared(timerSourceProvider);
        // Must come after client and timers are set, because the probe is built from both.
        options.probeHead = TikTokAuthorSearchDataSource::networkHeadProbe(*options.client, options.timers);
        return std::make_shared<TikTokAuthorSearchDataSource>(std::move(options));
    });

const Provider<TikTokAuthorSearchNotifierFactory>
    tiktokAuthorSearchNotifierFactoryProvider(u"tiktokAuthorSearchNotifierFactoryProvider"_s, [](ProviderRef& ref) -> std::shared_ptr<TikTokAuthorSearchNotifierFactory> {
        // Watched, so a rebuilt data source brings a new factory; notifiers made earlier keep the
        // source they captured.
        return std::make_shared<DataSourceTikTokAuthorSearchFactory>(ref.watchShared(tiktokAuthorSearchDataSourceProvider));
    });

} // namespace korvel
