#pragma once

#include "core/utils/json.h"
#include "features/capture/domain/floating_window_event.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/url_intake/domain/popup_action_result.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

// The main window's handle on the capture popup: the capture service spawns,
// feeds and hides it, the download routes report results through it, and
// what the user does there arrives as events.
class FloatingWindow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Completes once the popup is ready, with the preview as its first item;
    // nothing when a popup window exists already.
    virtual QCoro::Task<> spawn(VideoPreview first) = 0;
    // The popup window exists and the handle is not disposed.
    virtual bool isSpawned() const = 0;
    virtual QCoro::Task<> show() = 0;
    // Completes once the popup is hidden; it stays alive for reuse.
    virtual QCoro::Task<> hide() = 0;
    // Shows the popup when hidden and selects the preview.
    virtual QCoro::Task<> showPreview(VideoPreview preview) = 0;
    // Joins the popup's queue without showing it.
    virtual QCoro::Task<> pushQueue(VideoPreview preview) = 0;
    // Never fails for reasons of the channel to the popup.
    virtual QCoro::Task<> setActionResult(PopupActionResult result) = 0;
    // The output summary's wire form; nothing sends nothing. Never fails.
    virtual QCoro::Task<> setOutputSummary(std::optional<Json> summary) = 0;
    // The host's belief that the popup is on screen.
    virtual bool isVisible() const = 0;
    // Tells the popup to quit, or hides it; runs once.
    virtual QCoro::Task<> dispose() = 0;

Q_SIGNALS:
    void eventArrived(const FloatingWindowEvent& event);
};

} // namespace korvel
