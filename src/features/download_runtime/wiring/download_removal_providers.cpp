/*
 * Puts the removal of downloads together from the linked commands, the thumbnail cleanup, the
 * queue's runner and store, the published list and the pending recoveries. It sits on top of the
 * queue's wiring, so asking for the removals brings in the runner as well.
 */
#include "features/download_runtime/wiring/download_removal_providers.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_runtime/domain/runtime/pending_recoveries.h"
#include "features/download_runtime/domain/runtime/published_download_list.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"
#include "core/providers/required_linked_part.h"
#include "features/download_runtime/data/orchestration_control/runner_queued_starts.h"

namespace korvel {

const Provider<DownloadRemovalCommands>
    downloadRemovalCommandsProvider(QStringLiteral("downloadRemovalCommandsProvider"), [](ProviderRef& ref) {
        return requiredLinkedPart<DownloadRemovalCommands>(ref, "removal commands");
    });

const Provider<OrphanedThumbnails>
    downloadOrphanedThumbnailsProvider(QStringLiteral("downloadOrphanedThumbnailsProvider"), [](ProviderRef& ref) {
        return requiredLinkedPart<OrphanedThumbnails>(ref, "thumbnail cleanup");
    });

const Provider<PendingRecoveries>
    downloadPendingRecoveriesProvider(QStringLiteral("downloadPendingRecoveriesProvider"), [](ProviderRef& ref) {
        // It keeps retry timers, so clear() is tied to disposal; without that a scheduled retry
        // could still fire after the provider is gone.
        auto pending = std::make_shared<PendingRecoveries>(ref.readShared(timerSourceProvider), logDownloads);
        return endedAtDispose(ref, std::move(pending), &PendingRecoveries::clear);
    });

const Provider<DownloadRemovals>
    downloadRemovalsProvider(QStringLiteral("downloadRemovalsProvider"), [](ProviderRef& ref) {
        // One object fills both the recoveries and the retries port, so a removal sees a row's
        // waiting retry and its running recovery in the same state.
        const auto pending = ref.watchShared(downloadPendingRecoveriesProvider);
        DownloadRemovals::Ports ports;
        ports.commands = ref.watchShared(downloadRemovalCommandsProvider);
        ports.store = ref.watchShared(downloadQueueStoreProvider);
        ports.recoveries = pending;
        ports.retries = pending;
        // An adapter over the shared runner, through which the removals reach starts that are
        // still queued there.
        ports.queue = std::make_shared<RunnerQueuedStarts>(ref.watchShared(downloadQueueRunnerProvider));
        ports.thumbnails = ref.watchShared(downloadOrphanedThumbnailsProvider);
        ports.list = ref.watchShared(downloadQueueListProvider);
        return std::make_shared<DownloadRemovals>(std::move(ports), logDownloads);
    });

} // namespace korvel
