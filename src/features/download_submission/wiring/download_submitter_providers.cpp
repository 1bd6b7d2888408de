/*
 * Publishes the download road and the objects built around it. One DownloadRoad is made from its
 * ports and also serves as the DownloadSubmitter others ask for, and leased extraction borrows
 * ports from that same road. The TikTok profile is a notifier over a repository over the
 * preference store. The clipboard preview coordinator gets its fetch and its history writes as
 * callbacks.
 */
#include "features/download_submission/wiring/download_submitter_providers.h"

#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "features/extraction/domain/usecases/leased_extraction.h"
#include "features/download_submission/data/download_road.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/download_submission/data/clipboard_preview_coordinator.h"
#include "features/download_submission/data/tiktok_download_profile_repository.h"
#include "features/download_submission/domain/tiktok_download_profile.h"
#include "features/download_submission/wiring/download_road_ports.h"
#include "features/download_submission/wiring/preview_providers.h"
#include "features/extraction/data/extraction_history/extraction_history_notifier.h"
#include "features/extraction/wiring/extraction_history_providers.h"
#include "features/download_submission/data/lightweight_preview_service.h"

#include <stdexcept>

namespace korvel {

namespace {

// Each keeps the history it was handed alive until its record is written.
QCoro::Task<> rememberUrlIn(std::shared_ptr<ExtractionHistoryNotifier> history, QString url) {
    // By-value parameters live in the coroutine frame and so outlast a suspension. A lambda
    // coroutine would instead reach its captures through the lambda object, which may be gone by
    // then.
    co_await history->rememberClipboardUrl(std::move(url));
}

QCoro::Task<> rememberPreviewIn(std::shared_ptr<ExtractionHistoryNotifier> history, VideoPreview preview) {
    co_await history->rememberClipboardPreview(std::move(preview));
}

} // namespace

const Provider<DownloadRoad> downloadRoadProvider(QStringLiteral("downloadRoadProvider"), [](ProviderRef& ref) {
    auto road = std::make_shared<DownloadRoad>(downloadRoadPortsFrom(ref));
    // Ties DownloadRoad::dispose to the end of the provider's value, so the road is ended and not
    // just released.
    return endedAtDispose(ref, std::move(road), &DownloadRoad::dispose);
});

const Provider<DownloadSubmitter>
    downloadSubmitterProvider(QStringLiteral("downloadSubmitterProvider"),
                              [](ProviderRef& ref) -> std::shared_ptr<DownloadSubmitter> {
                                  // The same object under its interface, not a second road.
                                  return ref.watchShared(downloadRoadProvider);
                              });

const Provider<LeasedExtraction>
    leasedExtractionProvider(QStringLiteral("leasedExtractionProvider"), [](ProviderRef& ref) {
        // Taking the ports from the road gives extraction the same breaker and cookie leases that
        // submissions use.
        const DownloadRoadPorts& road = ref.watchShared(downloadRoadProvider)->ports();
        return std::make_shared<LeasedExtraction>(
            LeasedExtraction::Ports{road.extraction, road.cookies, road.breaker, road.timers});
    });

const Provider<TikTokDownloadProfileRepository> tiktokDownloadProfileRepositoryProvider(
    QStringLiteral("tiktokDownloadProfileRepositoryProvider"), [](ProviderRef& ref) {
        // Stays null when reading the preferences throws std::logic_error, and the repository is
        // then made without a store. Other exceptions leave the provider.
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
    clipboardPreviewCoordinatorProvider(QStringLiteral("clipboardPreviewCoordinatorProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<LightweightPreviewService> service = ref.watchShared(lightweightPreviewServiceProvider);
        // The history is read at each call: it may be rebuilt meanwhile.
        const CurrentValue<ExtractionHistoryNotifier> history(ref.container(), extractionHistoryProvider);
        // The URL callback comes first, the preview callback second. The pointer history() returns
        // goes straight into the coroutine, so a rebuild during the write does not take the object
        // away.
        ClipboardPreviewCoordinator::History records{
            [history](QString url) { return rememberUrlIn(history(), std::move(url)); },
            [history](VideoPreview preview) { return rememberPreviewIn(history(), std::move(preview)); },
        };
        return std::make_shared<ClipboardPreviewCoordinator>(
            [service](QString url) { return service->fetchPreview(std::move(url)); }, std::move(records));
    });

} // namespace korvel
