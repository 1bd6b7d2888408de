#include "features/downloads/wiring/link_refresh_providers.h"

#include "core/errors/result.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "features/extraction/wiring/extraction_use_case_provider.h"
#include "features/extraction/wiring/gallery_dl_providers.h"

namespace korvel {

namespace {

// The post's media items, or the resolver's failure.
QCoro::Task<Result<QList<ResolvedMediaItem>>> resolvedItems(std::shared_ptr<GalleryDlDataSource> galleryDl,
                                                            QString url) {
    try {
        const GalleryDlInfo info = co_await galleryDl->resolveTikTokInfo(std::move(url), std::nullopt);
        QList<ResolvedMediaItem> items;
        items.reserve(info.items.size());
        for (const GalleryDlItem& item : info.items)
            items << ResolvedMediaItem{item.index, item.url, item.extension, item.label};
        co_return Result<QList<ResolvedMediaItem>>::success(std::move(items));
    } catch (...) {
        co_return Result<QList<ResolvedMediaItem>>::failure(std::current_exception());
    }
}

} // namespace

const Provider<DownloadLinkSources>
    downloadLinkSourcesProvider(QStringLiteral("downloadLinkSourcesProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<GalleryDlDataSource> galleryDl = ref.watchShared(galleryDlDataSourceProvider);
        const std::shared_ptr<ExtractVideoInfoUseCase> extractor = ref.watchShared(extractVideoInfoUseCaseProvider);
        auto sources = std::make_shared<DownloadLinkSources>();
        sources->resolveTikTok = [galleryDl](QString url) { return resolvedItems(galleryDl, std::move(url)); };
        sources->extract = [extractor](ExtractionRequest request) { return extractor->call(std::move(request)); };
        return sources;
    });

} // namespace korvel
