/*
 * Wires up gallery downloads with two providers: one builds the gallery-dl data source, the other
 * builds the route that drives it. The route needs to delete rows but gets no control operations
 * here, so the binding carries a shared cell that starts empty and has to be filled before a
 * delete can succeed. Tool paths, the proxy and that cell are read when they are needed, not
 * copied while wiring.
 */
#include "features/downloads/presentation/gallery_download_providers.h"

#include "core/binaries/tool_providers.h"
#include "core/logging/app_logger.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/download_runtime/data/orchestration/gallery_download_route.h"
#include "features/ytdlp/data/ytdlp/ytdlp_collaborators.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/tiktok_providers.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"

#include <QDir>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The registry is asked on each call, so a path that changes after the data source is built is
// still picked up. The closure shares ownership of the registry.
GalleryDlDataSource::BinaryPathLookup toolLookup(std::shared_ptr<YtDlpToolRegistry> tools, BinaryType type) {
    return [tools, type]() { return tools->binaryPath(type); };
}

QCoro::Task<Result<std::monostate>> deleteThrough(std::shared_ptr<std::weak_ptr<DownloadControlOperations>> control,
                                                  qint64 id) {
    const auto operations = control->lock();
    // The lock fails both when the cell was never filled and when the operations are already gone.
    // Either way the caller gets an ordinary failure result.
    if (!operations)
        co_return Result<std::monostate>::failure(AppException::download(QStringLiteral("Downloads are shutting down.")));
    // The locked pointer stays in this coroutine's frame, so the operations can't be destroyed
    // while the delete is awaited.
    auto deleting = operations->deleteDownload(id, false);
    co_return co_await std::move(deleting);
}

} // namespace

const Provider<GalleryDlDataSource>
    galleryDlDataSourceProvider(QStringLiteral("galleryDlDataSourceProvider"), [](ProviderRef& ref) {
        const auto tools = toolRegistryOver(ref.watchShared(binaryManagerProvider));
        GalleryDlDataSource::Options options;
        options.binaryPath = toolLookup(tools, BinaryType::galleryDl);
        options.ffmpegPath = toolLookup(tools, BinaryType::ffmpeg);
        options.privateFolder =
            ensureDirectory(QDir(ref.read(pathServiceProvider).applicationSupportDirectory()).filePath(u"gallery-dl"_s));
        options.clock = ref.readShared(clockProvider);
        // The refresher below captures this shared pointer, so the catalog source lives at least
        // as long as the options that hold the callback.
        const std::shared_ptr<TikTokCatalogDataSource> tiktok = ref.watchShared(tiktokCatalogDataSourceProvider);
        options.tiktokInfoRefresher = [tiktok](QString url, std::optional<QString> proxyUrl) {
            return tiktok->refreshInfo(std::move(url), std::move(proxyUrl));
        };
        return std::make_shared<GalleryDlDataSource>(std::move(options));
    });

const Provider<GalleryRouteBinding>
    galleryRouteBindingProvider(QStringLiteral("galleryRouteBindingProvider"), [](ProviderRef& ref) {
        const auto repository = ref.watchShared(downloadRepositoryProvider);
        // Held weakly, so the route's callbacks don't keep the yt-dlp source alive. Once it is
        // gone, the ffmpeg lookup yields no path.
        const std::weak_ptr<YtDlpDataSource> ytdlp = ref.watchShared(ytdlpDataSourceProvider);
        const std::weak_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
        auto binding = std::make_shared<GalleryRouteBinding>();
        // The lambda for deleting rows copies the outer shared pointer. Operations must therefore
        // be assigned into this same cell: replacing the cell itself would leave the route looking
        // at the old, empty one.
        binding->control = std::make_shared<std::weak_ptr<DownloadControlOperations>>();
        const auto control = binding->control;
        std::function<std::optional<QString>()> ffmpegPath = [ytdlp]() -> std::optional<QString> {
            const auto engine = ytdlp.lock();
            return engine ? engine->ffmpegPath() : std::nullopt;
        };
        GalleryDownloadRoute::Deps deps;
        deps.repository = repository;
        deps.engine = ref.watchShared(galleryDlDataSourceProvider);
        // The proxy is read from the settings state at each call, so a change applies without
        // rebuilding the service; with the notifier gone, no proxy is given.
        deps.integrity = std::make_shared<FileIntegrityService>(ffmpegPath, [settings]() -> std::optional<QString> {
            const auto notifier = settings.lock();
            return notifier ? notifier->state().proxyUrl : std::nullopt;
        });
        deps.ffmpegPath = ffmpegPath;
        deps.deleteRow = [control](qint64 id) { return deleteThrough(control, id); };
        deps.log = logDownloads;
        binding->route = std::make_shared<GalleryDownloadRoute>(std::move(deps));
        return binding;
    });

} // namespace korvel
