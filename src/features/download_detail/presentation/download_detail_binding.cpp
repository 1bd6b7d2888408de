/*
 * Gathers what a download detail host needs from the services passed in and from the provider
 * container, and returns the host with its tabs already set. The view's requests to close the
 * panel or open the network settings become callbacks in the same parts. Those callbacks hold
 * their notifiers weakly and lock them at each call, so they neither keep a notifier alive nor
 * fail once it is gone.
 */
#include "features/download_detail/presentation/download_detail_binding.h"

#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/media_output/data/media_output_providers.h"
#include "features/download_detail/presentation/download_detail_host.h"
#include "features/download_detail/presentation/panel_track_source.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/playback_state/playback_queue_notifier.h"
#include "features/playback_state/player_state_providers.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/presentation/settings_section.h"
#include "features/shell/presentation/right_panel_notifier.h"

namespace korvel {

DownloadDetailHost* createDownloadDetailHost(ProviderContainer& container, std::shared_ptr<DownloadCommands> commands,
                                             std::shared_ptr<DownloadDeletionService> deletion,
                                             std::shared_ptr<FrameScheduler> frames, std::shared_ptr<SiteLogin> login,
                                             QObject* parent) {
    DownloadDetailModel::Deps deps;
    deps.downloads = container.readShared(downloadsNotifierProvider);
    deps.commands = std::move(commands);
    deps.deletion = std::move(deletion);
    // Only the address is kept, so the container has to outlive whatever holds these parts.
    deps.container = &container;
    deps.frames = std::move(frames);
    deps.login = std::move(login);
    deps.liveProgress = container.readShared(downloadProgressRegistryProvider);
    deps.encodes = container.readShared(mediaOutputProgressProvider);
    deps.clock = container.readShared(clockProvider);
    deps.timers = container.readShared(timerSourceProvider);
    const std::weak_ptr<RightPanelNotifier> panel = container.readShared(rightPanelProvider);
    deps.closePanel = [panel] {
        if (const auto notifier = panel.lock())
            notifier->showQuickStart();
    };
    // 0 stands for no download: the panel is gone or shows something other than a detail. With the
    // detail of download 42 open this gives 42.
    deps.shownDownloadId = [panel]() -> qint64 {
        const auto notifier = panel.lock();
        return notifier && notifier->isDetail() ? notifier->downloadId() : 0;
    };
    const std::weak_ptr<SettingsSectionRequest> section = container.readShared(settingsInitialSectionProvider);
    const std::weak_ptr<NavigationNotifier> navigation = container.readShared(navigationProvider);
    // The section is requested before the tab changes, so the request is already in place when the
    // settings tab opens. Either half is skipped by itself when its notifier is gone.
    deps.openNetworkSettings = [section, navigation] {
        if (const auto request = section.lock())
            request->request(SettingsSection::advanced);
        if (const auto nav = navigation.lock())
            nav->navigateToTab(Destination::settings);
    };
    // The host belongs to `parent`, which deletes it; with a null parent the caller has to.
    auto* host = new DownloadDetailHost(std::move(deps), parent);
    host->setTabs({container.readShared(playbackQueueProvider), container.readShared(rightPanelProvider),
                   container.readShared(currentAudioTrackProvider), container.readShared(currentSubtitleTrackProvider),
                   mpvPanelTrackSource()});
    return host;
}

} // namespace korvel
