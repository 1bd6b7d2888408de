/*
 * Passes extraction on to the use case and the keeping of results to the store; the two are not
 * linked here, so extract neither looks in the store nor adds to it.
 */
#include "features/extraction/domain/usecases/cached_extraction.h"

#include "core/utils/required_port.h"
#include "features/extraction/domain/extraction/recent_extractions.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"

namespace korvel {

// Both ports go through requiredPort here, so the methods use them without a null test.
CachedExtraction::CachedExtraction(std::shared_ptr<ExtractVideoInfoUseCase> extractor,
                                   std::shared_ptr<RecentExtractions> recent)
    : m_extractor(requiredPort(std::move(extractor), "CachedExtraction", "ExtractVideoInfoUseCase"))
    , m_recent(requiredPort(std::move(recent), "CachedExtraction", "RecentExtractions")) {}

QCoro::Task<Result<VideoInfo>> CachedExtraction::extract(ExtractionRequest request) {
    return m_extractor->call(std::move(request));
}

std::optional<VideoInfo> CachedExtraction::cached(const QString& url) const {
    return m_recent->fresh(url);
}

void CachedExtraction::remember(QString url, VideoInfo info) {
    m_recent->remember(std::move(url), std::move(info));
}

} // namespace korvel
