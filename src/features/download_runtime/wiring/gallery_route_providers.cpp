#include "features/download_runtime/wiring/gallery_route_providers.h"

#include "core/errors/app_exception.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration/gallery_download_route.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/wiring/download_output_checks.h"
#include "features/download_runtime/wiring/download_runtime_log.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/wiring/gallery_dl_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

namespace korvel {

namespace {

QCoro::Task<Result<std::monostate>> deleteThrough(std::shared_ptr<std::weak_ptr<DownloadControlOperations>> control,
                                                  qint64 id) {
    const auto operations = control->lock();
    if (!operations)
        co_return Result<std::monostate>::failure(AppException::download(QStringLiteral("Downloads are shutting down.")));
    auto deleting = operations->deleteDownload(id, false);
    co_return co_await std::move(deleting);
}

} // namespace

const Provider<GalleryRouteBinding>
    galleryRouteBindingProvider(QStringLiteral("galleryRouteBindingProvider"), [](ProviderRef& ref) {
        const auto ytdlp = ref.watchShared(ytdlpDataSourceProvider);
        auto binding = std::make_shared<GalleryRouteBinding>();
        binding->control = std::make_shared<std::weak_ptr<DownloadControlOperations>>();
        const auto control = binding->control;
        GalleryDownloadRoute::Deps deps;
        deps.repository = ref.watchShared(downloadRepositoryProvider);
        deps.engine = ref.watchShared(galleryDlDataSourceProvider);
        deps.integrity = downloadOutputChecksOver(ref, ytdlp);
        deps.ffmpegPath = engineFfmpegPath(ytdlp);
        deps.deleteRow = [control](qint64 id) { return deleteThrough(control, id); };
        deps.log = logDownloads;
        binding->route = std::make_shared<GalleryDownloadRoute>(std::move(deps));
        return binding;
    });

} // namespace korvel
