/*
 * Creates the objects that the popup's side and the shell share: three mailboxes, the slot for the
 * floating window and the coordinator for popup downloads. The coordinator is built from two
 * adapters, one for what surrounds a download in the main window and one for the home flow. Some
 * of what they need is read when the coordinator is made, the rest is handed over as a
 * CurrentValue.
 */
#include "features/capture/presentation/capture_providers.h"

#include "core/providers/current_value.h"
#include "features/capture/presentation/home_download_capture_flow.h"
#include "features/capture/presentation/main_window_capture_popup_side.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/url_intake/wiring/url_intake_providers.h"

namespace korvel {

const Provider<CaptureDownloadMailbox> pendingCaptureDownloadProvider(
    QStringLiteral("pendingCaptureDownloadProvider"), [](ProviderRef&) { return std::make_shared<CaptureDownloadMailbox>(); });

// This mailbox and the next have the same type, so only the provider tells a file path from a URL.
// Mixing them up would still compile.
const Provider<CaptureTextMailbox> pendingCapturePlaySavedFileProvider(
    QStringLiteral("pendingCapturePlaySavedFileProvider"), [](ProviderRef&) { return std::make_shared<CaptureTextMailbox>(); });

const Provider<CaptureTextMailbox> pendingCaptureOpenInAppProvider(
    QStringLiteral("pendingCaptureOpenInAppProvider"), [](ProviderRef&) { return std::make_shared<CaptureTextMailbox>(); });

const Provider<FloatingWindowSlot> floatingWindowProvider(QStringLiteral("floatingWindowProvider"),
                                                          [](ProviderRef&) { return std::make_shared<FloatingWindowSlot>(); });

// The window slot, the downloads notifier and the clipboard monitor are read here, so making the
// coordinator also needs those providers. The slot is passed rather than a window, as there may be
// no popup yet.
const Provider<CaptureDownloadCoordinator> captureDownloadCoordinatorProvider(
    QStringLiteral("captureDownloadCoordinatorProvider"), [](ProviderRef& ref) {
        // The home flow is read at the first popup download, not now: the
        // shell makes the coordinator before the home flow's neighbours exist.
        return std::make_shared<CaptureDownloadCoordinator>(
            std::make_shared<MainWindowCapturePopupSide>(CurrentValue(ref.container(), activePresetProvider),
                                                         ref.readShared(floatingWindowProvider),
                                                         ref.readShared(downloadsNotifierProvider),
                                                         ref.readShared(clipboardMonitorServiceProvider)),
            std::make_shared<HomeDownloadCaptureFlow>(CurrentValue(ref.container(), homeDownloadControllerProvider)));
    });

} // namespace korvel
