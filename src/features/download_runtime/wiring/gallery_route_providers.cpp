#include "features/download_runtime/wiring/gallery_route_providers.h"

#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration/gallery_download_route.h"
#include "features/download_runtime/data/orchestration_control/control_row_deletion.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"
#include "features/download_runtime/data/run_sources/engine_ffmpeg_location.h"
#include "features/download_runtime/data/run_sources/current_download_texts.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "features/download_runtime/wiring/download_output_checks.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/wiring/gallery_dl_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

namespace korvel {

const Provider<GalleryRouteBinding>
    galleryRouteBindingProvider(QStringLiteral("galleryRouteBindingProvider"), [](ProviderRef& ref) {
        const auto ytdlp = ref.watchShared(ytdlpDataSourceProvider);
        auto binding = std::make_shared<GalleryRouteBinding>();
        binding->control = std::make_shared<std::weak_ptr<DownloadControlOperations>>();
        GalleryDownloadRoute::Deps deps;
        deps.repository = ref.watchShared(downloadRepositoryProvider);
        deps.engine = ref.watchShared(galleryDlDataSourceProvider);
        deps.integrity = downloadOutputChecksOver(ref, ytdlp);
        // The very notes the repository reads, so a collection's children join its batch group.
        deps.batchNotes = ref.readShared(playlistContextHolderProvider);
        deps.ffmpeg = std::make_shared<EngineFfmpegLocation>(ytdlp);
        deps.rows = std::make_shared<ControlRowDeletion>(binding->control);
        deps.log = std::make_shared<DownloadsRunLog>();
        deps.texts = std::make_shared<CurrentDownloadTexts>();
        binding->route = std::make_shared<GalleryDownloadRoute>(std::move(deps));
        return binding;
    });

} // namespace korvel
