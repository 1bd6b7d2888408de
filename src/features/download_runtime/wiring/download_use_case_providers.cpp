#include "features/download_runtime/wiring/download_use_case_providers.h"

#include "core/binaries/tool_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "core/utils/async/detach.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration/start_download_use_case.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_collaborators.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/download_runtime/wiring/run_settings_provider.h"
#include "features/download_runtime/data/run_sources/learned_ffmpeg_location.h"
#include "features/download_runtime/wiring/gallery_route_providers.h"
#include "features/download_runtime/data/run_sources/current_download_texts.h"
#include "features/download_runtime/data/run_sources/device_kept_vp9.h"
#include "features/download_runtime/data/run_sources/engine_ffmpeg_location.h"
#include "features/download_runtime/data/run_sources/extraction_served_cookie_browsers.h"
#include "core/services/disk_space/disk_volumes.h"
#include "features/extraction/wiring/extraction_cookie_browsers_provider.h"
#include "features/media_output/wiring/media_output_providers.h"
#include "features/download_runtime/data/orchestration/gallery_download_route.h"
#include "features/download_runtime/data/orchestration/gallery_start_route.h"
#include "features/download_runtime/data/orchestration/subtitle_start_route.h"

namespace korvel {

const Provider<StartDownloadUseCase>
    startDownloadUseCaseProvider(QStringLiteral("startDownloadUseCaseProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<const RunSettings> settings = ref.readShared(downloadRunSettingsProvider);
        const std::shared_ptr<YtDlpDataSource> ytdlp = ref.watchShared(ytdlpDataSourceProvider);
        StartDownloadUseCase::Dependencies deps;
        YtDlpRunServices& run = deps.run;
        run.repository = ref.watchShared(downloadRepositoryProvider);
        run.engine = std::make_shared<YtDlpDataSourceRunEngine>(ytdlp);
        run.fileIntegrity = std::make_shared<FileIntegrityService>(
            std::make_shared<LearnedFfmpegLocation>(toolRegistryOver(ref.watchShared(binaryManagerProvider))), settings);
        bindRunServices(ref, run);
        run.slotAdmission = ref.watchShared(downloadSlotAdmissionServiceProvider);
        run.refererHolder = ref.readShared(downloadRefererHolderProvider);
        deps.freeSpace = std::make_shared<DiskVolumes>();
        deps.temporaryFolder = ref.read(pathServiceProvider).temporaryDirectory();
        deps.texts = std::make_shared<CurrentDownloadTexts>();
        deps.workAdmissionGate = ref.readShared(processWorkAdmissionGateProvider);
        deps.dispatchGuard = ref.readShared(downloadDispatchGuardProvider);
        deps.galleryRoute =
            std::make_shared<GalleryStartRoute>(run, ref.watchShared(galleryRouteBindingProvider)->route);
        deps.subtitleRoute = std::make_shared<SubtitleStartRoute>(run);
        deps.servedCookieBrowsers = std::make_shared<ExtractionServedCookieBrowsers>(
            ref.readShared(extractionCookieBrowsersProvider));
        deps.keptVp9 = std::make_shared<DeviceKeptVp9>(ref.readShared(devicePlaybackProvider),
                                                       std::make_shared<EngineFfmpegLocation>(ytdlp),
                                                       ref.readShared(timerSourceProvider));
        return std::make_shared<StartDownloadUseCase>(std::move(deps));
    });

} // namespace korvel
