/*
 * Answers the capture popup's questions about the rest of the main window by asking the object
 * concerned at each call, so no answer is kept here between two calls. The popup host and the
 * clipboard watcher are held strongly and pass through requiredPort, while the download list is
 * held weakly and may be gone by the time it is asked.
 */
#include "features/capture/presentation/main_window_capture_popup_side.h"

#include "core/logging/app_logger.h"
#include "core/utils/required_port.h"
#include "features/capture/presentation/floating_window.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/url_intake/presentation/clipboard_monitor_service.h"

namespace korvel {

MainWindowCapturePopupSide::MainWindowCapturePopupSide(CurrentValue<ActivePresetController> preset,
                                                       std::shared_ptr<FloatingWindow> popup,
                                                       std::weak_ptr<DownloadsNotifier> downloads,
                                                       std::shared_ptr<ClipboardMonitorService> clipboard)
    : m_preset(std::move(preset))
    , m_popup(requiredPort(std::move(popup), "MainWindowCapturePopupSide", "FloatingWindow"))
    , m_downloads(std::move(downloads))
    , m_clipboard(requiredPort(std::move(clipboard), "MainWindowCapturePopupSide", "clipboard monitor")) {}

ActivePresetState MainWindowCapturePopupSide::activePreset() {
    return m_preset()->state();
}

// Only a popup that exists hears of the downloads.
std::shared_ptr<FloatingWindow> MainWindowCapturePopupSide::window() {
    return m_popup->isSpawned() ? m_popup : nullptr;
}

// The log line comes after the release, so it is not written when the watcher throws.
void MainWindowCapturePopupSide::allowRetry(const QString& url) {
    m_clipboard->allowRetry(url);
    appLogger().info(QStringLiteral("[Capture] retry suppression released for ") + url);
}

// The locked pointer keeps the list alive for the length of the query. A list already destroyed
// answers false, so the caller counts on no automatic retry.
bool MainWindowCapturePopupSide::willRetry(qint64 downloadId) {
    const std::shared_ptr<DownloadsNotifier> held = m_downloads.lock();
    return held && held->hasPendingAutomaticFailureRecovery(downloadId);
}

} // namespace korvel
