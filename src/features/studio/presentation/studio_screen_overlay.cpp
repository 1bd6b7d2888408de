// The overlay and blur tools' options as their panels change them; every clamp is here.
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/studio/domain/studio_stage.h"
#include "features/studio/presentation/studio_screen_controller.h"

#include <cmath>

namespace korvel {

namespace {
// A drag step that is not a number moves nothing.
double finite(double value) { return std::isfinite(value) ? value : 0.0; }
} // namespace

using StudioValues::wholeMs;

// The view is built afresh from the current options and input on each call, so a setter only has
// to change the options and call update().
StudioOverlayView StudioScreenController::overlayView() const {
    return StudioToolViews::overlay(m_options.overlay, m_input);
}

StudioBlurView StudioScreenController::blurView() const { return StudioToolViews::blur(m_options.blur, m_input); }

// --- Text and logo -------------------------------------------------------------

void StudioScreenController::setOverlayMode(const QString& mode) {
    // Unknown text has to stop here, because the choice below would turn anything but "logo" into
    // text mode.
    if (mode != u"text" && mode != u"logo")
        return;
    m_options.overlay.mode = mode == u"logo" ? OverlayMode::logo : OverlayMode::text;
    update();
}

void StudioScreenController::addCaption() {
    m_options.overlay = StudioOverlay::withCaptionAdded(m_options.overlay, m_input.durationMs());
    update();
}

void StudioScreenController::removeCaption(int index) {
    m_options.overlay = StudioOverlay::withCaptionRemoved(m_options.overlay, index);
    update();
}

// An index outside the captions keeps the current selection. Captions are addressed by position,
// so the selection is a place in the list and not an identity.
void StudioScreenController::selectCaption(int index) {
    if (index < 0 || index >= m_options.overlay.captions.size())
        return;
    m_options.overlay.selected = index;
    update();
}

// The shared way in for the caption setters below. With no valid selection the edit is not run and
// nothing is updated. The edit runs before this returns, which is why the setters may capture
// their arguments by reference.
void StudioScreenController::editSelectedCaption(const std::function<void(OverlayCaption&)>& edit) {
    OverlayOptions& o = m_options.overlay;
    if (o.selected < 0 || o.selected >= o.captions.size())
        return;
    edit(o.captions[o.selected]);
    update();
}

void StudioScreenController::setCaptionText(const QString& text) {
    editSelectedCaption([&text](OverlayCaption& c) { c.text = text; });
}

void StudioScreenController::setCaptionSize(int size) {
    // Sizes below 1 are ignored rather than raised to 1. No upper limit is set here.
    if (size >= 1)
        editSelectedCaption([size](OverlayCaption& c) { c.size = size; });
}

void StudioScreenController::setCaptionColour(const QString& colour) {
    // Only a colour from the fixed list is stored; anything else leaves the caption as it was.
    if (StudioOverlay::kColours.contains(colour))
        editSelectedCaption([&colour](OverlayCaption& c) { c.colour = colour; });
}

void StudioScreenController::setCaptionFont(const QString& font) {
    if (StudioOverlay::kFontKeys.contains(font))
        editSelectedCaption([&font](OverlayCaption& c) { c.font = font; });
}

void StudioScreenController::setCaptionOutline(bool on) {
    editSelectedCaption([on](OverlayCaption& c) { c.outline = on; });
}

void StudioScreenController::setCaptionBox(bool on) {
    editSelectedCaption([on](OverlayCaption& c) { c.box = on; });
}

void StudioScreenController::setCaptionTimed(bool on) {
    editSelectedCaption([on](OverlayCaption& c) { c.timed = on; });
}

void StudioScreenController::setCaptionWindow(double startMs, double endMs) {
    // Both times are turned into whole milliseconds before the edit runs, so the caption stores
    // integers.
    editSelectedCaption([start = wholeMs(startMs), end = wholeMs(endMs)](OverlayCaption& c) {
        c.startMs = start;
        c.endMs = end;
    });
}

// The caption's position is a fraction of the stage, so a drag step is divided by the stage size:
// 32 across a stage 640 wide adds 0.05 to x. The result therefore does not depend on how large the
// stage is drawn.
void StudioScreenController::dragCaption(double dx, double dy, double stageWidth, double stageHeight) {
    const OverlayOptions& o = m_options.overlay;
    // Written as !(width > 0) so that NaN is turned away along with zero and negative sizes; width
    // <= 0 would let NaN through to the division.
    if (o.selected < 0 || o.selected >= o.captions.size() || !(stageWidth > 0) || !(stageHeight > 0))
        return;
    const OverlayCaption& c = o.captions[o.selected];
    m_options.overlay = StudioOverlay::withCaptionMoved(o, c.x + finite(dx) / stageWidth, c.y + finite(dy) / stageHeight);
    update();
}

// Works like dragCaption but needs no selection, since there is one logo position.
void StudioScreenController::dragLogo(double dx, double dy, double stageWidth, double stageHeight) {
    if (!(stageWidth > 0) || !(stageHeight > 0))
        return;
    const OverlayOptions& o = m_options.overlay;
    m_options.overlay =
        StudioOverlay::withLogoMoved(o, o.logoX + finite(dx) / stageWidth, o.logoY + finite(dy) / stageHeight);
    update();
}

void StudioScreenController::setLogoScale(double scale) {
    if (!std::isfinite(scale))
        return;
    // The scale is kept between 0.05 and 0.6, so 0.8 is stored as 0.6. NaN and infinity were
    // turned away above and keep the old scale.
    m_options.overlay.logoScale = std::clamp(scale, 0.05, 0.6);
    update();
}

void StudioScreenController::pickLogo() { detach(pickLogoTask(), this); }

QCoro::Task<> StudioScreenController::pickLogoTask() {
    const Lifetime life(m_scope);
    auto picking = pickImagePath(QStringLiteral("studio.picker.chooseLogo"));
    std::optional<QString> path = co_await std::move(picking);
    // A cancelled picker gives no path, and the logo chosen earlier stays.
    if (!life || !path)
        co_return;
    m_options.overlay.logoPath = std::move(path);
    update();
}

// --- Blur --------------------------------------------------------------------

void StudioScreenController::setBlurTracking(const QString& mode) {
    // Tracking is stored as a bool, so unknown text must be refused here or it would count as
    // "fixed".
    if (mode != u"fixed" && mode != u"motion")
        return;
    m_options.blur.tracking = mode == u"motion";
    update();
}

void StudioScreenController::setBlurStyle(const QString& style) {
    if (style != u"blur" && style != u"pixelate")
        return;
    m_options.blur.type = style == u"pixelate" ? BlurType::pixelate : BlurType::blur;
    update();
}

void StudioScreenController::setBlurStrength(double strength) {
    if (!std::isfinite(strength))
        return;
    // Rounded first, then held to 4 to 30: 12.5 becomes 13, and 2.4 becomes 2 and then 4. A value
    // that is not finite must not reach llround, whose result for it is unspecified.
    m_options.blur.strength = std::clamp<qint64>(std::llround(strength), 4, 30);
    update();
}

void StudioScreenController::selectBlurBox(int index) {
    if (index < 0 || index >= m_options.blur.boxes.size())
        return;
    m_options.blur.selected = index;
    update();
}

void StudioScreenController::addBlurBox() {
    m_options.blur = StudioBlur::withBoxAdded(m_options.blur);
    update();
}

void StudioScreenController::removeBlurBox(int index) {
    m_options.blur = StudioBlur::withBoxRemoved(m_options.blur, index);
    update();
}

// Moves or resizes the blur box by the part named in the handle. A handle that names no part is
// ignored.
void StudioScreenController::dragBlurBox(const QString& handle, double dx, double dy, double stageWidth,
                                         double stageHeight) {
    const std::optional<BoxHandle> part = StudioStage::boxHandleFromString(handle);
    if (!part)
        return;
    BlurOptions& o = m_options.blur;
    if (o.tracking) {
        // A tracked box depends on time, so it is worked out at the playhead, dragged from there
        // and written back through withTrackedBox. Outside tracking, the selected box in the list
        // is changed directly.
        const FrameRect dragged = StudioStage::dragBox(StudioBlur::rectAt(o, o.playheadMs), *part, finite(dx),
                                                       finite(dy), stageWidth, stageHeight);
        o = StudioBlur::withTrackedBox(o, dragged);
    } else {
        const qint64 index = std::clamp<qint64>(o.selected, 0, o.boxes.size() - 1);
        o.boxes[index] = StudioStage::dragBox(o.boxes[index], *part, finite(dx), finite(dy), stageWidth, stageHeight);
    }
    update();
}

// Takes the centre the box already has at the playhead and stores it as a key, so the current
// place is fixed without a drag.
void StudioScreenController::pinBlurHere() {
    BlurOptions& o = m_options.blur;
    o = StudioBlur::withKeyAt(o, StudioBlur::centerAt(o, o.playheadMs));
    update();
}

void StudioScreenController::removeBlurKey(int index) {
    m_options.blur = StudioBlur::withKeyRemoved(m_options.blur, index);
    update();
}

// Uses the same rectAt as dragBlurBox, so the box shown for a time and the box a drag starts from
// agree. It changes nothing.
QRectF StudioScreenController::blurBoxAt(double ms) const {
    return StudioToolViews::rectOf(StudioBlur::rectAt(m_options.blur, wholeMs(ms)));
}

} // namespace korvel
