#pragma once

#include "features/settings/domain/extraction_cache_port.h"

#include <memory>

namespace korvel {

class ExtractionCacheService;

// The platforms block's view of the extraction cache: the service's one walk
// and its clear.
class ServiceExtractionCache final : public ExtractionCachePort {
public:
    explicit ServiceExtractionCache(std::shared_ptr<ExtractionCacheService> cache);
    QCoro::Task<ExtractionCacheCount> count() override;
    QCoro::Task<> clear() override;
    QString formatSize(qint64 bytes) const override;

private:
    std::shared_ptr<ExtractionCacheService> m_cache;
};

} // namespace korvel
