#pragma once

#include "features/extraction/domain/usecases/extraction_service.h"

#include <memory>

namespace korvel {

class ExtractVideoInfoUseCase;
class RecentExtractions;

// Extraction through the one use case, with the results kept in the store
// of recent extractions.
class CachedExtraction final : public ExtractionService {
public:
    // Both are required.
    CachedExtraction(std::shared_ptr<ExtractVideoInfoUseCase> extractor, std::shared_ptr<RecentExtractions> recent);

    QCoro::Task<Result<VideoInfo>> extract(ExtractionRequest request) override;
    std::optional<VideoInfo> cached(const QString& url) const override;
    void remember(QString url, VideoInfo info) override;

private:
    std::shared_ptr<ExtractVideoInfoUseCase> m_extractor;
    std::shared_ptr<RecentExtractions> m_recent;
};

} // namespace korvel
