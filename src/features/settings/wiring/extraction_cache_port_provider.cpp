#include "features/settings/domain/extraction_cache_port.h"

#include "core/providers/provider_container.h"
#include "features/extraction/wiring/extraction_cache_service_provider.h"
#include "features/settings/wiring/service_extraction_cache.h"

namespace korvel {

ServiceExtractionCache::ServiceExtractionCache(std::shared_ptr<ExtractionCacheService> cache)
    : m_cache(std::move(cache)) {}

QCoro::Task<ExtractionCacheCount> ServiceExtractionCache::count() {
    const std::shared_ptr<ExtractionCacheService> cache = m_cache;
    auto counting = cache->getSummary();
    const ExtractionCacheService::Summary summary = co_await std::move(counting);
    co_return ExtractionCacheCount{summary.bytes, summary.entries};
}

QCoro::Task<> ServiceExtractionCache::clear() { return m_cache->clear(); }

QString ServiceExtractionCache::formatSize(qint64 bytes) const { return ExtractionCacheService::formatSize(bytes); }

const Provider<ExtractionCachePort> extractionCachePortProvider(
    QStringLiteral("extractionCachePortProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<ExtractionCachePort> {
        return std::make_shared<ServiceExtractionCache>(ref.watchShared(extractionCacheServiceProvider));
    });

} // namespace korvel
