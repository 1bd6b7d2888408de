#pragma once

#include "features/downloads/domain/fresh_link_source.h"

#include <memory>

namespace korvel {

class ExtractVideoInfoUseCase;
class GalleryDlExtractor;

// Fresh links from the extractors: the gallery-dl data source's TikTok
// resolver, whose items are mapped one for one, and the extraction use case
// (uncached, as the page is read again on purpose).
class ExtractorFreshLinkSource final : public FreshLinkSource {
public:
    // Both are required: a missing one throws std::invalid_argument naming it.
    ExtractorFreshLinkSource(std::shared_ptr<GalleryDlExtractor> galleryDl,
                             std::shared_ptr<ExtractVideoInfoUseCase> extractor);

    QCoro::Task<Result<QList<ResolvedMediaItem>>> tikTokPostItems(QString postUrl) override;
    QCoro::Task<Result<VideoInfo>> reextract(ExtractionRequest request) override;

private:
    std::shared_ptr<GalleryDlExtractor> m_galleryDl;
    std::shared_ptr<ExtractVideoInfoUseCase> m_extractor;
};

} // namespace korvel
