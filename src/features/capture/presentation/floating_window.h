#pragma once

#include "core/utils/json.h"
#include "features/url_intake/domain/popup_action_result.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

// The main window's handle on the capture popup, as the download routes use it.
class FloatingWindow {
public:
    virtual ~FloatingWindow() = default;
    // Completes once the popup is hidden; it stays alive for reuse.
    virtual QCoro::Task<> hide() = 0;
    // Never fails for reasons of the channel to the popup.
    virtual QCoro::Task<> setActionResult(PopupActionResult result) = 0;
    // The output summary's wire form; nothing sends nothing. Never fails.
    virtual QCoro::Task<> setOutputSummary(std::optional<Json> summary) = 0;
    // The host's belief that the popup is on screen.
    virtual bool isVisible() const = 0;
};

// Where the capture service puts the popup's handle once it made one; empty
// while no popup exists, and the routes then have nobody to tell.
struct FloatingWindowSlot {
    std::shared_ptr<FloatingWindow> window;
};

} // namespace korvel
