#pragma once

#include "features/conversion/domain/conversion_config.h"
#include "features/studio/domain/studio_input.h"
#include "features/studio/domain/studio_picture.h"

#include <QList>
#include <QPointF>

namespace korvel {

enum class BlurType { blur, pixelate };

// A pin of the tracked box: its centre, in frame fractions, at that time.
struct BlurKey {
    qint64 ms = 0;
    double cx = 0.5;
    double cy = 0.5;
    bool operator==(const BlurKey&) const = default;
};

struct BlurOptions {
    BlurType type = BlurType::blur;
    // The blur radius, or the divisor of the pixel size.
    qint64 strength = 12;
    // In drawing order; never empty.
    QList<FrameRect> boxes{FrameRect{0.3, 0.3, 0.7, 0.7}};
    qint64 selected = 0;
    bool tracking = false;
    // Sorted by time.
    QList<BlurKey> keys;
    qint64 playheadMs = 0;
    bool operator==(const BlurOptions&) const = default;
};

namespace StudioBlur {
// The selected box, which alone is tracked.
FrameRect primary(const BlurOptions& options);
// The tracked box's centre: still before the first pin and after the last,
// in a straight line between two.
QPointF centerAt(const BlurOptions& options, qint64 ms);
// The tracked box at that time, kept inside the frame.
FrameRect rectAt(const BlurOptions& options, qint64 ms);
// Moves the first pin within 200 ms of the playhead there, else adds one.
BlurOptions withKeyAt(BlurOptions options, QPointF centre);
// A pin outside the list removes nothing.
BlurOptions withKeyRemoved(BlurOptions options, qint64 index);
// A new box in the middle, selected.
BlurOptions withBoxAdded(BlurOptions options);
// The only box stays; the selection stays at its index, or falls to the new last box.
BlurOptions withBoxRemoved(BlurOptions options, qint64 index);
// The tracked box as dragged at the playhead: its size for the whole video,
// its centre pinned there.
BlurOptions withTrackedBox(BlurOptions options, const FrameRect& box);
// The expression of a position moving through the points, within 0..maximum.
QString interpExpr(const QList<double>& seconds, const QList<double>& positions, double maximum);
ConversionConfig buildConfig(const BlurOptions& options, const StudioInput& input);
} // namespace StudioBlur

} // namespace korvel
