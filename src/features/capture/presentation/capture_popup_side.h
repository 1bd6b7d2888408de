#pragma once

#include <QString>
#include <memory>

namespace korvel {

struct ActivePresetState;
class FloatingWindow;

// What the popup's downloads meet around them in the main window: the preset
// in force, the popup itself, the capture's suppression of offered URLs and
// the download list's automatic retries.
class CapturePopupSide {
public:
    virtual ~CapturePopupSide() = default;
    virtual ActivePresetState activePreset() = 0;
    // The popup's handle; none while there is no popup.
    virtual std::shared_ptr<FloatingWindow> window() = 0;
    // Lets the capture offer the URL again.
    virtual void allowRetry(const QString& url) = 0;
    // A failed download that will still be retried by itself.
    virtual bool willRetry(qint64 downloadId) = 0;
};

} // namespace korvel
