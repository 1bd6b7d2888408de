#pragma once

#include "core/providers/current_value.h"
#include "features/capture/presentation/capture_popup_side.h"

#include <memory>

namespace korvel {

class ActivePresetController;
class ClipboardMonitorService;
class DownloadsNotifier;
class FloatingWindow;

// The popup's surroundings in the main window: the preset in place at each
// download (a settings import replaces the controller), the popup's host, the
// clipboard watcher that holds back a URL it reported within the minute, and
// the download list's automatic retries.
class MainWindowCapturePopupSide final : public CapturePopupSide {
public:
    MainWindowCapturePopupSide(CurrentValue<ActivePresetController> preset,
                               std::shared_ptr<FloatingWindow> popup,
                               std::weak_ptr<DownloadsNotifier> downloads,
                               std::shared_ptr<ClipboardMonitorService> clipboard);

    ActivePresetState activePreset() override;
    std::shared_ptr<FloatingWindow> window() override;
    void allowRetry(const QString& url) override;
    bool willRetry(qint64 downloadId) override;

private:
    CurrentValue<ActivePresetController> m_preset;
    std::shared_ptr<FloatingWindow> m_popup;
    std::weak_ptr<DownloadsNotifier> m_downloads;
    std::shared_ptr<ClipboardMonitorService> m_clipboard;
};

} // namespace korvel
