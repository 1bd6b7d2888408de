/*
 * Turns preview pixels and playhead times into fractions of the frame or of the length, and seek
 * fractions back into milliseconds. Every function works on its arguments alone and keeps no
 * state. A crop drag goes through dragBox, which moves the edges its handle holds and passes the
 * result to clampBox for the size and edge limits.
 */
#include "features/studio/domain/studio_stage.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace korvel {

double StudioStage::stageAspect(double aspect, qint64 quarterTurns) {
    const double shown = aspect > 0 && std::isfinite(aspect) ? aspect : 16.0 / 9.0;
    // An odd negative count leaves a remainder of -1, so the test is against 0 and not for 1. One
    // turn of 16:9 gives 9:16.
    return quarterTurns % 2 != 0 ? 1.0 / shown : shown;
}

double StudioStage::seekValue(qint64 positionMs, qint64 durationMs) {
    if (durationMs < 1)
        return 0;
    return std::clamp(double(positionMs) / double(durationMs), 0.0, 1.0);
}

std::optional<qint64> StudioStage::seekTarget(double fraction, qint64 durationMs) {
    if (durationMs <= 0 || !std::isfinite(fraction))
        return std::nullopt;
    return std::llround(std::clamp(fraction, 0.0, 1.0) * double(durationMs));
}

FrameRect StudioStage::clampBox(const FrameRect& box) {
    // The size is settled before the position: with w at most 1, the later 1 - w cannot fall below
    // 0.
    const double w = std::clamp(box.width(), 0.05, 1.0);
    const double h = std::clamp(box.height(), 0.05, 1.0);
    double left = std::clamp(box.left, 0.0, 1.0);
    // A box past the edge slides back instead of shrinking: left 0.9 with width 0.3 becomes 0.7 to
    // 1.
    if (left + w > 1)
        left = 1 - w;
    double top = std::clamp(box.top, 0.0, 1.0);
    if (top + h > 1)
        top = 1 - h;
    return FrameRect{left, top, left + w, top + h};
}

FrameRect StudioStage::dragBox(const FrameRect& box, BoxHandle handle, double dx, double dy, double stageWidth,
                               double stageHeight) {
    // A stage without a size would make the divisions below meaningless, so the box comes back as
    // it was, not even clamped.
    if (stageWidth <= 0 || stageHeight <= 0 || !std::isfinite(dx) || !std::isfinite(dy))
        return box;
    const double fx = dx / stageWidth;
    const double fy = dy / stageHeight;
    FrameRect next = box;
    switch (handle) {
    case BoxHandle::body:
        next = FrameRect{box.left + fx, box.top + fy, box.right + fx, box.bottom + fy};
        break;
    case BoxHandle::topLeft:
        next.left += fx;
        next.top += fy;
        break;
    case BoxHandle::topRight:
        next.right += fx;
        next.top += fy;
        break;
    case BoxHandle::bottomLeft:
        next.left += fx;
        next.bottom += fy;
        break;
    case BoxHandle::bottomRight:
        next.right += fx;
        next.bottom += fy;
        break;
    }
    return clampBox(next);
}

std::optional<BoxHandle> StudioStage::boxHandleFromString(const QString& name) {
    if (name == u"body")
        return BoxHandle::body;
    if (name == u"topLeft")
        return BoxHandle::topLeft;
    if (name == u"topRight")
        return BoxHandle::topRight;
    if (name == u"bottomLeft")
        return BoxHandle::bottomLeft;
    if (name == u"bottomRight")
        return BoxHandle::bottomRight;
    return std::nullopt;
}

} // namespace korvel
