/*
 * Assembles the execution engine from the services of a provider container. The engine's provider
 * asks for a filled set of ports, and that set in turn asks for the download side, which is put
 * together separately. Most parts are read from the container once, at assembly, and shared with
 * its other users. The library root, the login registration and the navigation are instead passed
 * as current values, to be looked up when needed. Some ports are built from ports filled earlier,
 * so the order of the assignments matters.
 */
#include "features/executions/wiring/execution_engine_providers.h"

#include "core/database/database_provider.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/executions/data/current_library_root.h"
#include "features/executions/data/execution_engine.h"
#include "features/executions/domain/execution_log.h"
#include "features/executions/data/execution_organizer.h"
#include "features/executions/wiring/execution_app_ports.h"
#include "features/executions/wiring/execution_port_providers.h"
#include "features/executions/data/runtime_execution_downloads.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration_control/download_command_use_cases.h"
#include "features/download_runtime/data/orchestration_control/runner_queued_starts.h"
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_runtime/domain/runtime/pending_recoveries.h"
#include "features/download_runtime/domain/runtime/published_download_list.h"
#include "features/download_runtime/wiring/download_control_providers.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/wiring/download_removal_providers.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/download_runtime/data/orchestration_control/download_resumption.h"
#include "features/downloads/wiring/download_recovery_providers.h"
#include "features/library/data/library_repository.h"
#include "features/library/wiring/library_providers.h"
#include "features/download_submission/domain/download_submitter.h"

#include "core/config/brand_config.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/auto_launch/presentation/auto_launch_providers.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/playlists/data/youtube_playlist_providers.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/executions/wiring/source_execution_providers.h"
#include "features/download_submission/wiring/download_submitter_providers.h"


namespace korvel {

const Provider<ExecutionEngine> executionEngineProvider(QStringLiteral("executionEngineProvider"), [](ProviderRef& ref) {
    return std::make_shared<ExecutionEngine>(executionEnginePorts(ref.container()));
});

// Gathers the download runtime's services behind the one interface through which executions reach
// downloads. Everything comes from the given container, so executions act on the same store, list
// and queue runner as the container's other readers.
std::shared_ptr<ExecutionDownloads> runtimeExecutionDownloads(ProviderContainer& container) {
    RuntimeExecutionDownloads::Parts parts;
    parts.removals = container.readShared(downloadRemovalsProvider);
    // The pause command is created here for executions, but over the shared repository and control
    // operations, so it works on the same download state as pauses given elsewhere through them.
    parts.pause = std::make_shared<PauseDownloadUseCase>(container.readShared(downloadRepositoryProvider),
                                                         container.readShared(downloadControlOperationsProvider));
    parts.recoveries = container.readShared(downloadPendingRecoveriesProvider);
    // The adapter wraps the container's own queue runner and does not create a second one, which
    // keeps queued starts in a single place.
    parts.queue = std::make_shared<RunnerQueuedStarts>(container.readShared(downloadQueueRunnerProvider));
    parts.store = container.readShared(downloadQueueStoreProvider);
    parts.list = container.readShared(downloadQueueListProvider);
    parts.resumption = container.readShared(downloadResumptionProvider);
    return std::make_shared<RuntimeExecutionDownloads>(std::move(parts));
}

// Fills the ports from top to bottom. The repositories and the gate come first because the command
// service and the organiser are built from them, and the submitter has to be set before its
// library is asked for. The organiser receives the same two repositories as the engine, so both
// see the same stored executions. Its log lines go through logExecutionLine, passed as a plain
// function.
ExecutionEngine::Ports executionEnginePorts(ProviderContainer& container) {
    ExecutionEngine::Ports ports;
    ports.repository = container.readShared(playlistExecutionRepositoryProvider);
    ports.sourceRepository = container.readShared(sourceExecutionRepositoryProvider);
    ports.gate = container.readShared(processWorkAdmissionGateProvider);
    ports.permits = container.readShared(sourcePreparationPermitPoolProvider);
    ports.listings = containerPlaylistListings(container);
    // Needs the source repository and the gate assigned above; moved before them, it would be
    // given empty pointers. Sharing the gate puts the commands under the same work admission as
    // the engine.
    ports.commands = createSourceExecutionCommandService(ports.sourceRepository, ports.gate);
    // Must stay ahead of the library port, which is read through this pointer.
    ports.submitter = container.readShared(downloadSubmitterProvider);
    ports.extraction = container.readShared(leasedExtractionProvider);
    // The library services the road was built with, whose questions end with the road.
    ports.library = ports.submitter->library();
    // Time comes from the container's clock, so a container with another clock gives the engine
    // that one too.
    ports.clock = container.readShared(clockProvider);
    // Uses the same container as the other ports, so the engine's downloads and its submitter do
    // not end up on separate services.
    ports.downloads = runtimeExecutionDownloads(container);
    ports.notifications = container.readShared(executionNotificationsProvider);
    // The organisation step over the application's database, library and Library Root.
    ports.organization = std::make_shared<ExecutionOrganizer>(
        ports.repository, ports.sourceRepository, container.readShared(libraryRepositoryProvider),
        container.readShared(databaseProvider),
        std::make_shared<CurrentLibraryRoot>(CurrentValue(container, libraryRootProvider)),
        &logExecutionLine);
    // Both arguments are current values, so building the engine does not pin one controller or
    // navigation object for the notice; it resolves them when it is asked.
    ports.launchAtLogin = std::make_shared<AppLaunchAtLoginNotice>(
        CurrentValue(container, autoLaunchControllerProvider), CurrentValue(container, navigationProvider));
    // The brand is read once, at assembly: the engine requires a library root exactly when the
    // brand offers library destinations, and keeps the answer it was built with.
    ports.requiresLibraryRoot = BrandConfig::current().offersLibraryDestinations();
    ports.productName = BrandConfig::current().displayName();
    return ports;
}

} // namespace korvel
