#include "features/settings/domain/extraction_cache_port.h"

#include "core/providers/provider_container.h"
#include "features/ytdlp/data/recovery/extraction_cache_service_provider.h"

namespace korvel {

namespace {

// The platforms block's view of the extraction cache: the service's one walk
// and its clear.
class ServiceExtractionCache final : public ExtractionCachePort {
public:
    explicit ServiceExtractionCache(std::shared_ptr<ExtractionCacheService> cache)
        : m_cache(std::move(cache)) {}
    QCoro::Task<ExtractionCacheCount> count() override {
        const std::shared_ptr<ExtractionCacheService> cache = m_cache;
        auto counting = cache->getSummary();
        const ExtractionCacheService::Summary summary = co_await std::move(counting);
        co_return ExtractionCacheCount{summary.bytes, summary.entries};
    }
    QCoro::Task<> clear() override { return m_cache->clear(); }
    QString formatSize(qint64 bytes) const override { return ExtractionCacheService::formatSize(bytes); }

private:
    std::shared_ptr<ExtractionCacheService> m_cache;
};

} // namespace

const Provider<ExtractionCachePort> extractionCachePortProvider(
    QStringLiteral("extractionCachePortProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<ExtractionCachePort> {
        return std::make_shared<ServiceExtractionCache>(ref.watchShared(extractionCacheServiceProvider));
    });

} // namespace korvel
