#include "features/download_submission/wiring/download_submitter_providers.h"

#include "core/providers/provider_container.h"
#include "features/extraction/domain/usecases/leased_extraction.h"
#include "features/download_submission/data/download_road.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/download_submission/data/clipboard_preview_coordinator.h"
#include "features/download_submission/data/tiktok_download_profile_repository.h"
#include "features/download_submission/domain/tiktok_download_profile.h"
#include "features/download_submission/wiring/download_road_ports.h"

#include <stdexcept>

namespace korvel {

const Provider<DownloadRoad> downloadRoadProvider(QStringLiteral("downloadRoadProvider"), [](ProviderRef& ref) {
    auto road = std::make_shared<DownloadRoad>(downloadRoadPortsFrom(ref));
    DownloadRoad* raw = road.get();
    ref.onDispose([raw] { raw->dispose(); });
    return road;
});

const Provider<DownloadSubmitter>
    downloadSubmitterProvider(QStringLiteral("downloadSubmitterProvider"),
                              [](ProviderRef& ref) -> std::shared_ptr<DownloadSubmitter> {
                                  return ref.watchShared(downloadRoadProvider);
                              });

const Provider<LeasedExtraction>
    leasedExtractionProvider(QStringLiteral("leasedExtractionProvider"), [](ProviderRef& ref) {
        const DownloadRoadPorts& road = ref.watchShared(downloadRoadProvider)->ports();
        return std::make_shared<LeasedExtraction>(
            LeasedExtraction::Ports{road.extraction, road.cookies, road.breaker, road.timers});
    });

const Provider<TikTokDownloadProfileRepository> tiktokDownloadProfileRepositoryProvider(
    QStringLiteral("tiktokDownloadProfileRepositoryProvider"), [](ProviderRef& ref) {
        std::shared_ptr<PreferenceStore> store;
        try {
            store = ref.readShared(sharedPreferencesProvider);
        } catch (const std::logic_error&) {
            // Never set up: the profile lives for this run only.
        }
        return std::make_shared<TikTokDownloadProfileRepository>(store);
    });

const Provider<TikTokDownloadProfileNotifier>
    tiktokDownloadProfileProvider(QStringLiteral("tiktokDownloadProfileProvider"), [](ProviderRef& ref) {
        return std::make_shared<TikTokDownloadProfileNotifier>(
            ref.watchShared(tiktokDownloadProfileRepositoryProvider));
    });

const Provider<ClipboardPreviewCoordinator>
    clipboardPreviewCoordinatorProvider(QStringLiteral("clipboardPreviewCoordinatorProvider"), [](ProviderRef&) {
        return std::make_shared<ClipboardPreviewCoordinator>(
            [](QString) -> QCoro::Task<std::optional<VideoPreview>> { co_return std::nullopt; });
    });

} // namespace korvel
