#include "features/capture/presentation/capture_providers.h"

#include "core/providers/current_value.h"
#include "features/capture/presentation/capture_popup_side.h"
#include "features/capture/presentation/home_download_capture_flow.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/url_intake/wiring/url_intake_providers.h"

namespace korvel {

namespace {

class MainWindowCapturePopupSide final : public CapturePopupSide {
public:
    MainWindowCapturePopupSide(CurrentValue<ActivePresetController> preset, std::shared_ptr<FloatingWindowSlot> slot,
                               std::weak_ptr<DownloadsNotifier> downloads)
        : m_preset(std::move(preset))
        , m_slot(std::move(slot))
        , m_downloads(std::move(downloads))
    {
    }

    // The preset in place at each download: a settings import replaces the controller.
    ActivePresetState activePreset() override { return m_preset()->state(); }
    std::shared_ptr<FloatingWindow> window() override { return m_slot->window; }
    // This build's capture keeps no suppression of the URLs it offered, so
    // there is none to lift.
    void allowRetry(const QString&) override {}
    bool willRetry(qint64 downloadId) override
    {
        const std::shared_ptr<DownloadsNotifier> held = m_downloads.lock();
        return held && held->hasPendingAutomaticFailureRecovery(downloadId);
    }

private:
    CurrentValue<ActivePresetController> m_preset;
    std::shared_ptr<FloatingWindowSlot> m_slot;
    std::weak_ptr<DownloadsNotifier> m_downloads;
};

} // namespace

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
        // The home flow is read at the first popup download, not now: the
        // shell makes the coordinator before the home flow's neighbours exist.
        return std::make_shared<CaptureDownloadCoordinator>(
            std::make_shared<MainWindowCapturePopupSide>(CurrentValue(ref.container(), activePresetProvider),
                                                         ref.readShared(floatingWindowProvider),
                                                         ref.readShared(downloadsNotifierProvider)),
            std::make_shared<HomeDownloadCaptureFlow>(CurrentValue(ref.container(), homeDownloadControllerProvider)));
    });

} // namespace korvel
