/*
 * Builds the gallery download route and bundles it with the cell through which it later reaches
 * the control operations. The route shares the repository and the gallery-dl engine, but sees the
 * yt-dlp source and the settings only through weak pointers that are locked on each call. Until
 * the cell is filled, a request to delete a row returns a failure and touches nothing.
 */
#include "features/downloads/presentation/gallery_route_providers.h"

#include "core/logging/app_logger.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/download_runtime/data/orchestration/gallery_download_route.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/extraction/wiring/gallery_dl_providers.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"

namespace korvel {

namespace {

QCoro::Task<Result<std::monostate>> deleteThrough(std::shared_ptr<std::weak_ptr<DownloadControlOperations>> control,
                                                  qint64 id) {
    // Locking once into a local covers both the check and the awaited delete, so the operations
    // can't vanish between them.
    const auto operations = control->lock();
    if (!operations)
        co_return Result<std::monostate>::failure(AppException::download(QStringLiteral("Downloads are shutting down.")));
    auto deleting = operations->deleteDownload(id, false);
    co_return co_await std::move(deleting);
}

} // namespace

const Provider<GalleryRouteBinding>
    galleryRouteBindingProvider(QStringLiteral("galleryRouteBindingProvider"), [](ProviderRef& ref) {
        const auto repository = ref.watchShared(downloadRepositoryProvider);
        const std::weak_ptr<YtDlpDataSource> ytdlp = ref.watchShared(ytdlpDataSourceProvider);
        // Weak like the yt-dlp source, so a route that outlives the settings falls back to no
        // proxy and doesn't prolong their life.
        const std::weak_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
        auto binding = std::make_shared<GalleryRouteBinding>();
        // Two levels of pointer are needed: the outer one is shared by the binding and the delete
        // callback, the inner one can be set later without owning the operations.
        binding->control = std::make_shared<std::weak_ptr<DownloadControlOperations>>();
        const auto control = binding->control;
        std::function<std::optional<QString>()> ffmpegPath = [ytdlp]() -> std::optional<QString> {
            const auto engine = ytdlp.lock();
            return engine ? engine->ffmpegPath() : std::nullopt;
        };
        GalleryDownloadRoute::Deps deps;
        deps.repository = repository;
        deps.engine = ref.watchShared(galleryDlDataSourceProvider);
        deps.integrity = std::make_shared<FileIntegrityService>(ffmpegPath, [settings]() -> std::optional<QString> {
            const auto notifier = settings.lock();
            return notifier ? notifier->state().proxyUrl : std::nullopt;
        });
        // The integrity service and the route get copies of one lookup, so both resolve ffmpeg
        // through the same yt-dlp source.
        deps.ffmpegPath = ffmpegPath;
        deps.deleteRow = [control](qint64 id) { return deleteThrough(control, id); };
        deps.log = logDownloads;
        binding->route = std::make_shared<GalleryDownloadRoute>(std::move(deps));
        return binding;
    });

} // namespace korvel
