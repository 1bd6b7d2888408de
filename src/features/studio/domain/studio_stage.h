#pragma once

#include "features/studio/domain/studio_picture.h"

#include <QtGlobal>
#include <optional>

namespace korvel {

// The part of the crop box a drag holds.
enum class BoxHandle { body, topLeft, topRight, bottomLeft, bottomRight };

namespace StudioStage {
// Width over height of the stage: 16:9 for an unknown aspect, inverted at
// odd quarter turns.
double stageAspect(double aspect, qint64 quarterTurns);
// The seek bar's value: the playhead as a fraction of the length, 0 while
// the length is under 1 ms.
double seekValue(qint64 positionMs, qint64 durationMs);
// Where a seek bar at `fraction` seeks to; none while the length is unknown.
std::optional<qint64> seekTarget(double fraction, qint64 durationMs);
// No box smaller than 5 % of the frame either way nor reaching past its edges.
FrameRect clampBox(const FrameRect& box);
// The box after a drag of (dx, dy) stage pixels on one of its parts.
FrameRect dragBox(const FrameRect& box, BoxHandle handle, double dx, double dy, double stageWidth,
                  double stageHeight);
std::optional<BoxHandle> boxHandleFromString(const QString& name);
} // namespace StudioStage

} // namespace korvel
