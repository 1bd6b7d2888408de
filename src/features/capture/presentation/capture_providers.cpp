#include "features/capture/presentation/capture_providers.h"

#include "core/providers/current_value.h"
#include "features/capture/presentation/capture_direct_start_binding.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/url_intake/wiring/url_intake_providers.h"

namespace korvel {

const Provider<CaptureDownloadMailbox> pendingCaptureDownloadProvider(
    QStringLiteral("pendingCaptureDownloadProvider"), [](ProviderRef&) { return std::make_shared<CaptureDownloadMailbox>(); });

const Provider<CaptureTextMailbox> pendingCapturePlaySavedFileProvider(
    QStringLiteral("pendingCapturePlaySavedFileProvider"), [](ProviderRef&) { return std::make_shared<CaptureTextMailbox>(); });

const Provider<CaptureTextMailbox> pendingCaptureOpenInAppProvider(
    QStringLiteral("pendingCaptureOpenInAppProvider"), [](ProviderRef&) { return std::make_shared<CaptureTextMailbox>(); });

const Provider<FloatingWindowSlot> floatingWindowProvider(QStringLiteral("floatingWindowProvider"),
                                                          [](ProviderRef&) { return std::make_shared<FloatingWindowSlot>(); });

const Provider<CaptureDownloadCoordinator> captureDownloadCoordinatorProvider(
    QStringLiteral("captureDownloadCoordinatorProvider"), [](ProviderRef& ref) {
        const CurrentValue<ActivePresetController> preset(ref.container(), activePresetProvider);
        const CurrentValue<HomeDownloadController> home(ref.container(), homeDownloadControllerProvider);
        const std::shared_ptr<FloatingWindowSlot> slot = ref.readShared(floatingWindowProvider);
        const std::weak_ptr<DownloadsNotifier> downloads = ref.readShared(downloadsNotifierProvider);
        CaptureDownloadCoordinator::Services services;
        // The preset in place at each download: a settings import replaces the controller.
        services.activePreset = [preset] { return preset()->state(); };
        services.window = [slot] { return slot->window; };
        services.willRetry = [downloads](qint64 id) {
            const std::shared_ptr<DownloadsNotifier> held = downloads.lock();
            return held && held->hasPendingAutomaticFailureRecovery(id);
        };
        // The home flow is read at the first popup download, not now: the
        // shell makes the coordinator before the home flow's neighbours exist.
        bindCaptureDirectStart(services, home);
        return std::make_shared<CaptureDownloadCoordinator>(std::move(services));
    });

} // namespace korvel
