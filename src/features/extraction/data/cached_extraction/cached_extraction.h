#pragma once

#include "features/extraction/domain/usecases/extraction_service.h"

#include <memory>

namespace korvel {

class ExtractVideoInfoUseCase;
class ExtractionCache;

// Extraction through the one use case, with the results kept in the store
// of recent extractions.
class CachedExtraction final : public ExtractionService {
public:
    CachedExtraction(std::shared_ptr<ExtractVideoInfoUseCase> extractor, std::shared_ptr<ExtractionCache> cache);

    QCoro::Task<Result<VideoInfo>> extract(ExtractionRequest request) override;
    std::optional<VideoInfo> cached(const QString& url) const override;
    void remember(QString url, VideoInfo info) override;

private:
    std::shared_ptr<ExtractVideoInfoUseCase> m_extractor;
    std::shared_ptr<ExtractionCache> m_cache;
};

} // namespace korvel
