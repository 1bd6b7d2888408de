/*
 * Gathers what the execution runner needs from the provider container into one `Deps` value.
 * Repositories and notifiers are read at once, while the factories read their providers only when
 * called and capture the container by address, so it must outlive them. Commands backed by a
 * notifier hold it weakly and fall back, do nothing or fail once it is gone. The coroutine helpers
 * adapt these calls to the signatures the runner's dependencies have.
 */
#include "features/home/presentation/home_execution_runner.h"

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
#include "features/home/presentation/home_screen_prompter.h"
#include "features/playlists/data/playlist_execution_enumerator.h"
#include "features/playlists/data/playlist_execution_repository.h"
#include "features/playlists/data/youtube_playlist_providers.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/source_execution/data/source_execution_notification_delivery_service.h"
#include "features/source_execution/data/source_execution_repository.h"
#include "features/source_execution/presentation/source_execution_providers.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/url_intake_providers.h"

#include <stdexcept>

namespace korvel {

namespace {

// `listings` is taken by value, so the coroutine frame keeps it alive while the repository is
// awaited. The result is then copied into a shared object for the enumerator.
QCoro::Task<std::shared_ptr<const PlaylistExecutionEnumerator>>
enumeratorOver(std::shared_ptr<AsyncValue<YouTubePlaylistRepository>> listings) {
    auto waiting = listings->future();
    const YouTubePlaylistRepository repository = co_await std::move(waiting);
    co_return std::make_shared<const PlaylistExecutionEnumerator>(PlaylistExecutionEnumerator::fromRepository(
        std::make_shared<const YouTubePlaylistRepository>(repository)));
}

// A preview that fetched nothing fails, so the coordinator falls back to the listing.
QCoro::Task<VideoPreview> previewOrFail(std::weak_ptr<HomeDownloadController> controller, QString url) {
    // Held in a local for the whole fetch, because the weak parameter would not keep the
    // controller alive across the suspension.
    const std::shared_ptr<HomeDownloadController> owner = controller.lock();
    if (!owner || !owner->services().fetchPreview)
        throw std::runtime_error("No preview service");
    auto fetching = owner->services().fetchPreview(url);
    const std::optional<VideoPreview> preview = co_await std::move(fetching);
    if (!preview)
        throw std::runtime_error("No preview for the item");
    co_return *preview;
}

using DownloadCall = std::function<QCoro::Task<bool>(qint64 downloadId)>;

// A command of the downloads state; false once the state is gone.
DownloadCall notifierCall(std::weak_ptr<DownloadsNotifier> downloads,
                          QCoro::Task<bool> (DownloadsNotifier::*command)(qint64)) {
    // A lambda coroutine's captures live in the closure and not in the coroutine frame. They are
    // read only before the await here; code added after it should use locals such as `notifier`,
    // which also keeps the state alive until the command ends.
    return [downloads, command](qint64 id) -> QCoro::Task<bool> {
        const auto notifier = downloads.lock();
        if (!notifier)
            co_return false;
        // `shared_ptr` has no `->*` operator, hence the explicit dereference before the member
        // pointer is applied.
        auto running = ((*notifier).*command)(id);
        co_return co_await std::move(running);
    };
}

// Widens the answer to an optional that is filled whenever the call completes, so a vanished
// downloads state reads as false and not as an empty answer.
PlaylistExecutionCoordinator::DownloadCommand optionalAnswer(DownloadCall call) {
    return [call](qint64 id) -> QCoro::Task<std::optional<bool>> {
        auto running = call(id);
        const bool accepted = co_await std::move(running);
        co_return accepted;
    };
}

// Owns the delivery service until publishing ends; the caller passes a temporary pointer that is
// gone once the task is returned.
QCoro::Task<void> publishWith(std::shared_ptr<SourceExecutionNotificationDeliveryService> delivery) {
    auto publishing = delivery->publishPending();
    co_await std::move(publishing);
}

} // namespace

HomeExecutionRunner::Deps HomeExecutionRunner::depsFrom(ProviderContainer& container) {
    Deps deps;
    deps.repository = container.readShared(playlistExecutionRepositoryProvider);
    deps.sourceRepository = container.readShared(sourceExecutionRepositoryProvider);
    deps.gate = container.readShared(processWorkAdmissionGateProvider);
    // Used by the factories below, which read their providers on each call, so building `Deps`
    // does not read them yet.
    ProviderContainer* owner = &container;
    deps.createSourcePreparationCoordinator = [owner] {
        // Qualified so that the lookup starts at namespace scope and not among this class's
        // members.
        return ::korvel::createSourcePreparationCoordinator(*owner);
    };
    deps.createEnumerator = [owner] {
        return enumeratorOver(owner->readShared(youtubePlaylistRepositoryProvider));
    };
    deps.publishPendingNotifications = [owner] {
        return publishWith(owner->readShared(sourceExecutionNotificationDeliveryProvider));
    };
    deps.controller = container.readShared(homeDownloadControllerProvider);
    deps.prompter = container.readShared(homeScreenPrompterProvider);
    deps.clock = container.readShared(clockProvider);
    // Kept weakly, so the commands made from it do not prolong the life of the downloads state.
    const std::weak_ptr<DownloadsNotifier> downloads = container.readShared(downloadsNotifierProvider);
    deps.cancelDownload = notifierCall(downloads, &DownloadsNotifier::cancelDownload);
    deps.pauseDownload = optionalAnswer(notifierCall(downloads, &DownloadsNotifier::pauseDownload));
    deps.resumeDownload = optionalAnswer(notifierCall(downloads, &DownloadsNotifier::resumeDownload));
    deps.resumeDeferredLiveDownload = notifierCall(downloads, &DownloadsNotifier::resumeDeferredLiveDownload);
    // `deps` itself owns a share of the controller; the preview callback does not, so a copy of
    // the callback alone will not keep it alive.
    const std::weak_ptr<HomeDownloadController> controller = deps.controller;
    deps.fetchPreview = [controller](QString url) { return previewOrFail(controller, std::move(url)); };
    const std::weak_ptr<ExtractionHistoryNotifier> history = container.readShared(extractionHistoryProvider);
    // The pointer locked in the `if` spans the await, so the history lives until the entry is
    // added. Without a history the task completes and records nothing.
    deps.addExtraction = [history](QString url, VideoInfo info) -> QCoro::Task<void> {
        if (const auto notifier = history.lock()) {
            auto adding = notifier->addExtraction(std::move(url), std::move(info));
            co_await std::move(adding);
        }
    };
    const std::weak_ptr<SettingsNotifier> settings = container.readShared(settingsProvider);
    // Read on each call, so a changed limit applies without rebuilding `Deps`. Once the settings
    // are gone, the default of a fresh `SettingsState` is used.
    deps.maxConcurrentDownloads = [settings] {
        const auto notifier = settings.lock();
        return notifier ? notifier->state().maxConcurrentDownloads : SettingsState{}.maxConcurrentDownloads;
    };
    deps.sourceExecutionCommandService = [owner](std::function<void(QString)> wake) {
        return createSourceExecutionCommandService(*owner, std::move(wake));
    };
    // The brand values are taken once and stay fixed for these dependencies.
    deps.requiresLibraryRoot = BrandConfig::current().offersLibraryDestinations();
    deps.productName = BrandConfig::current().displayName();
    bindLaunchAtLogin(deps, container);
    return deps;
}

void HomeExecutionRunner::bindLaunchAtLogin(Deps& deps, ProviderContainer& container) {
    // Read at the first live-watch acceptance: the registration is looked at only then.
    ProviderContainer* registrations = &container;
    deps.launchAtLoginEnabled = [registrations]() -> QCoro::Task<bool> {
        const std::shared_ptr<AutoLaunchController> controller =
            registrations->readShared(autoLaunchControllerProvider);
        // Asks for a refreshed status; only `enabled` counts as true, and any other status gives
        // false.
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
