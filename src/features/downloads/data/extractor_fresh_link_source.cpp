/*
 * Gets fresh media links by passing requests on to two extractors: one lists the items of a TikTok
 * post, the other extracts a page again. Failures of the first are turned into a Result here,
 * while the second's task is returned as it is.
 */
#include "features/downloads/data/extractor_fresh_link_source.h"

#include "core/utils/required_port.h"
#include "features/extraction/domain/extraction/gallery_dl_extractor.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"

namespace korvel {

// Both ports are checked here, so the methods use them without a null test.
ExtractorFreshLinkSource::ExtractorFreshLinkSource(std::shared_ptr<GalleryDlExtractor> galleryDl,
                                                   std::shared_ptr<ExtractVideoInfoUseCase> extractor)
    : m_galleryDl(requiredPort(std::move(galleryDl), "ExtractorFreshLinkSource", "gallery-dl extractor"))
    , m_extractor(requiredPort(std::move(extractor), "ExtractorFreshLinkSource", "extraction use case")) {}

QCoro::Task<Result<QList<ResolvedMediaItem>>> ExtractorFreshLinkSource::tikTokPostItems(QString postUrl) {
    // The copy keeps the data source alive across the await.
    const std::shared_ptr<GalleryDlExtractor> galleryDl = m_galleryDl;
    try {
        // No proxy is named for this call. An exception from the resolver is caught below and
        // reaches the caller as a failed Result.
        const GalleryDlInfo info = co_await galleryDl->resolveTikTokInfo(std::move(postUrl), std::nullopt);
        QList<ResolvedMediaItem> items;
        items.reserve(info.items.size());
        // Order and index are kept as the resolver gave them; a post without items is a success
        // with an empty list.
        for (const GalleryDlItem& item : info.items)
            items << ResolvedMediaItem{item.index, item.url, item.extension, item.label};
        co_return Result<QList<ResolvedMediaItem>>::success(std::move(items));
    } catch (...) {
        co_return Result<QList<ResolvedMediaItem>>::failure(std::current_exception());
    }
}

QCoro::Task<Result<VideoInfo>> ExtractorFreshLinkSource::reextract(ExtractionRequest request) {
    return m_extractor->call(std::move(request));
}

} // namespace korvel
