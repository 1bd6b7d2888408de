#include "features/download_runtime/wiring/download_use_case_providers.h"

#include "core/binaries/tool_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/disk_space/disk_space_service.h"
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
#include "features/download_runtime/domain/runtime/download_slot_admission_service.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/download_runtime/wiring/stored_run_settings.h"
#include "features/download_runtime/wiring/gallery_route_providers.h"
#include "features/download_runtime/data/orchestration/gallery_download_route.h"
#include "features/download_runtime/data/orchestration/gallery_start_route.h"
#include "features/download_runtime/data/orchestration/subtitle_start_route.h"
#include "features/settings/wiring/settings_store_providers.h"

namespace korvel {

const Provider<StartDownloadUseCase>
    startDownloadUseCaseProvider(QStringLiteral("startDownloadUseCaseProvider"), [](ProviderRef& ref) {
        const std::weak_ptr<const SettingsStore> settings = ref.readShared(settingsStoreProvider);
        StartDownloadUseCase::Dependencies deps;
        YtDlpRunServices& run = deps.run;
        run.repository = ref.watchShared(downloadRepositoryProvider);
        run.engine = std::make_shared<YtDlpDataSourceRunEngine>(ref.watchShared(ytdlpDataSourceProvider));
        run.fileIntegrity = std::make_shared<FileIntegrityService>(
            learnedFfmpegPath(toolRegistryOver(ref.watchShared(binaryManagerProvider))), storedProxyAddress(settings));
        bindRunServices(ref, run);
        run.slotAdmission = ref.watchShared(downloadSlotAdmissionServiceProvider);
        run.slotLimit = storedSlotLimit(settings);
        run.refererHolder = ref.readShared(downloadRefererHolderProvider);
        deps.freeBytesAt = &DiskSpaceService::freeBytesAt;
        deps.temporaryFolder = ref.read(pathServiceProvider).temporaryDirectory();
        deps.texts = &downloadText;
        deps.customPostprocessorArgs = storedPostprocessorArgs(settings);
        deps.workAdmissionGate = ref.readShared(processWorkAdmissionGateProvider);
        const auto gallery =
            std::make_shared<GalleryStartRoute>(run, ref.watchShared(galleryRouteBindingProvider)->route);
        deps.galleryRoute = [gallery](StartDownloadRequest request, CookieBrowserChoice cookies) {
            return gallery->call(std::move(request), std::move(cookies));
        };
        const auto subtitles = std::make_shared<SubtitleStartRoute>(run);
        deps.subtitleRoute = [subtitles](StartDownloadRequest request, CookieBrowserChoice cookies) {
            return subtitles->call(std::move(request), std::move(cookies));
        };
        return std::make_shared<StartDownloadUseCase>(std::move(deps));
    });

} // namespace korvel
