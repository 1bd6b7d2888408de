/*
 * Joins two collaborators behind one service: extraction goes to the use case, lookups and storing
 * go to the cache. Extracting does not consult or fill the cache here; callers do that through the
 * other two methods.
 */
#include "features/extraction/data/cached_extraction/cached_extraction.h"

#include "core/utils/async/detach.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "features/ytdlp/data/extraction_cache/extraction_cache.h"

namespace korvel {

CachedExtraction::CachedExtraction(std::shared_ptr<ExtractVideoInfoUseCase> extractor,
                                   std::shared_ptr<ExtractionCache> cache)
    : m_extractor(std::move(extractor)), m_cache(std::move(cache)) {}

QCoro::Task<Result<VideoInfo>> CachedExtraction::extract(ExtractionRequest request) {
    return m_extractor->call(std::move(request));
}

std::optional<VideoInfo> CachedExtraction::cached(const QString& url) const {
    const std::optional<CacheEntry> entry = m_cache->getEntry(url);
    return entry ? std::optional(entry->videoInfo) : std::nullopt;
}

// Returns without waiting for the write, so the caller does not learn how it ended.
void CachedExtraction::remember(QString url, VideoInfo info) {
    detach(m_cache->set(std::move(url), std::move(info)), nullptr);
}

} // namespace korvel
