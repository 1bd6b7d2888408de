#include "features/executions/wiring/execution_engine_providers.h"

#include "core/database/database_provider.h"
#include "core/logging/app_logger.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/executions/data/execution_engine.h"
#include "features/executions/data/execution_log.h"
#include "features/executions/data/execution_organizer.h"
#include "features/executions/data/execution_preparation_steps.h"
#include "features/library/data/library_destination_resolver.h"
#include "features/library/data/library_repository.h"
#include "features/library/presentation/library_providers.h"
#include "features/source_execution/domain/source_preparation_coordinator.h"
#include "features/source_execution/domain/source_preparation_permit_pool.h"
#include "features/url_intake/domain/download_submitter.h"
#include "features/url_intake/domain/home_library_ports.h"

#include "core/config/brand_config.h"
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/auto_launch/presentation/auto_launch_controller.h"
#include "features/auto_launch/presentation/auto_launch_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/extraction_history_notifier.h"
#include "features/downloads/presentation/extraction_history_providers.h"
#include "features/playlists/data/playlist_execution_enumerator.h"
#include "features/playlists/data/playlist_execution_repository.h"
#include "features/playlists/data/youtube_playlist_providers.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/source_execution/data/source_execution_notification_delivery_service.h"
#include "features/source_execution/data/source_execution_repository.h"
#include "features/source_execution/presentation/source_execution_providers.h"
#include "features/url_intake/wiring/download_submitter_providers.h"

#include <stdexcept>

namespace korvel {

namespace {

QCoro::Task<std::shared_ptr<const PlaylistExecutionEnumerator>>
enumeratorOver(std::shared_ptr<AsyncValue<YouTubePlaylistRepository>> listings) {
    auto waiting = listings->future();
    const YouTubePlaylistRepository repository = co_await std::move(waiting);
    co_return std::make_shared<const PlaylistExecutionEnumerator>(PlaylistExecutionEnumerator::fromRepository(
        std::make_shared<const YouTubePlaylistRepository>(repository)));
}

using DownloadCall = std::function<QCoro::Task<bool>(qint64 downloadId)>;

// A command of the downloads state; false once the state is gone.
DownloadCall notifierCall(std::weak_ptr<DownloadsNotifier> downloads,
                          QCoro::Task<bool> (DownloadsNotifier::*command)(qint64)) {
    return [downloads, command](qint64 id) -> QCoro::Task<bool> {
        const auto notifier = downloads.lock();
        if (!notifier)
            co_return false;
        auto running = ((*notifier).*command)(id);
        co_return co_await std::move(running);
    };
}

PlaylistExecutionCoordinator::DownloadCommand optionalAnswer(DownloadCall call) {
    return [call](qint64 id) -> QCoro::Task<std::optional<bool>> {
        auto running = call(id);
        const bool accepted = co_await std::move(running);
        co_return accepted;
    };
}

QCoro::Task<void> publishWith(std::shared_ptr<SourceExecutionNotificationDeliveryService> delivery) {
    auto publishing = delivery->publishPending();
    co_await std::move(publishing);
}

// The organisation step over the application's database, library and the
// brand's Library Root.
ExecutionOrganizer::Deps organizerDeps(ProviderContainer& container, const std::shared_ptr<DownloadSubmitter>& submitter) {
    ExecutionOrganizer::Deps deps;
    deps.executions = container.readShared(playlistExecutionRepositoryProvider);
    deps.sources = container.readShared(sourceExecutionRepositoryProvider);
    deps.library = container.readShared(libraryRepositoryProvider);
    deps.destinations = std::make_shared<LibraryDestinationResolver>(deps.library);
    deps.database = container.readShared(databaseProvider);
    const std::shared_ptr<HomeLibraryServices> library = submitter->library();
    deps.libraryRoot = [library] { return library && library->libraryRoot ? library->libraryRoot() : QString(); };
    deps.log = &logExecutionLine;
    return deps;
}

} // namespace

const Provider<SourcePreparationSteps> sourcePreparationStepsProvider(
    QStringLiteral("sourcePreparationStepsProvider"), [](ProviderRef& ref) -> std::shared_ptr<SourcePreparationSteps> {
        return ref.readShared(executionEngineProvider)->preparationSteps();
    });

std::shared_ptr<SourcePreparationCoordinator> createSourcePreparationCoordinator(ProviderContainer& container) {
    const std::shared_ptr<SourcePreparationSteps> steps = container.readShared(sourcePreparationStepsProvider);
    SourcePreparationCoordinator::Dependencies deps;
    deps.errorSink = [](const QString& label, std::exception_ptr error) {
        appLogger().error(QStringLiteral("[Source preparation] ") + label + QStringLiteral(" failed"), LogError(error));
    };
    deps.permitPool = container.readShared(sourcePreparationPermitPoolProvider);
    deps.step = [steps](QString executionId) { return steps->prepareOne(std::move(executionId)); };
    deps.recoveryLoader = [steps] { return steps->recoverableExecutionIds(); };
    deps.gate = container.readShared(processWorkAdmissionGateProvider);
    return std::make_shared<SourcePreparationCoordinator>(std::move(deps));
}

const Provider<ExecutionEngine> executionEngineProvider(QStringLiteral("executionEngineProvider"), [](ProviderRef& ref) {
    ExecutionEngine::Deps deps = executionEngineDeps(ref.container());
    const auto organizer = std::make_shared<ExecutionOrganizer>(organizerDeps(ref.container(), deps.submitter));
    deps.ensurePlaylistExecutionOrganization = [organizer](PlaylistExecutionSession session) {
        return organizer->ensurePlaylistExecutionOrganization(std::move(session));
    };
    deps.preparePlaylistExecutionOrganization = [organizer](PlaylistExecutionSession session) {
        return organizer->preparePlaylistExecutionOrganization(std::move(session));
    };
    return std::make_shared<ExecutionEngine>(std::move(deps));
});

ExecutionEngine::Deps executionEngineDeps(ProviderContainer& container) {
    ExecutionEngine::Deps deps;
    deps.repository = container.readShared(playlistExecutionRepositoryProvider);
    deps.sourceRepository = container.readShared(sourceExecutionRepositoryProvider);
    deps.gate = container.readShared(processWorkAdmissionGateProvider);
    ProviderContainer* owner = &container;
    deps.createSourcePreparationCoordinator = [owner] {
        return createSourcePreparationCoordinator(*owner);
    };
    deps.createEnumerator = [owner] {
        return enumeratorOver(owner->readShared(youtubePlaylistRepositoryProvider));
    };
    deps.publishPendingNotifications = [owner] {
        return publishWith(owner->readShared(sourceExecutionNotificationDeliveryProvider));
    };
    deps.submitter = container.readShared(downloadSubmitterProvider);
    deps.clock = container.readShared(clockProvider);
    const std::weak_ptr<DownloadsNotifier> downloads = container.readShared(downloadsNotifierProvider);
    deps.cancelDownload = notifierCall(downloads, &DownloadsNotifier::cancelDownload);
    deps.pauseDownload = optionalAnswer(notifierCall(downloads, &DownloadsNotifier::pauseDownload));
    deps.resumeDownload = optionalAnswer(notifierCall(downloads, &DownloadsNotifier::resumeDownload));
    deps.resumeDeferredLiveDownload = notifierCall(downloads, &DownloadsNotifier::resumeDeferredLiveDownload);
    const std::weak_ptr<ExtractionHistoryNotifier> history = container.readShared(extractionHistoryProvider);
    deps.addExtraction = [history](QString url, VideoInfo info) -> QCoro::Task<void> {
        if (const auto notifier = history.lock()) {
            auto adding = notifier->addExtraction(std::move(url), std::move(info));
            co_await std::move(adding);
        }
    };
    const std::weak_ptr<SettingsNotifier> settings = container.readShared(settingsProvider);
    deps.maxConcurrentDownloads = [settings] {
        const auto notifier = settings.lock();
        return notifier ? notifier->state().maxConcurrentDownloads : SettingsState{}.maxConcurrentDownloads;
    };
    deps.sourceExecutionCommandService = [owner](std::function<void(QString)> wake) {
        return createSourceExecutionCommandService(*owner, std::move(wake));
    };
    deps.requiresLibraryRoot = BrandConfig::current().offersLibraryDestinations();
    deps.productName = BrandConfig::current().displayName();
    bindLaunchAtLogin(deps, container);
    return deps;
}

void bindLaunchAtLogin(ExecutionEngine::Deps& deps, ProviderContainer& container) {
    // Read at the first live-watch acceptance: the registration is looked at only then.
    ProviderContainer* registrations = &container;
    deps.launchAtLoginEnabled = [registrations]() -> QCoro::Task<bool> {
        const std::shared_ptr<AutoLaunchController> controller =
            registrations->readShared(autoLaunchControllerProvider);
        auto refreshing = controller->refresh();
        co_return co_await std::move(refreshing) == AutoLaunchStatus::enabled;
    };
    // The settings screen holds the launch-at-login switch.
    const std::weak_ptr<NavigationNotifier> navigation = container.readShared(navigationProvider);
    deps.openStartupSettings = [navigation] {
        if (const auto notifier = navigation.lock())
            notifier->navigateToTab(Destination::settings);
    };
}

} // namespace korvel
