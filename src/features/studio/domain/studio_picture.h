#pragma once

#include "features/conversion/domain/conversion_config.h"
#include "features/studio/domain/studio_input.h"

#include <optional>

namespace korvel {

enum class SocialTarget { vertical, square, portrait, wide };
enum class ResizeFill { blur, bars, crop };

// A rectangle in fractions of the shown picture, origin top left.
struct FrameRect {
    double left = 0;
    double top = 0;
    double right = 1;
    double bottom = 1;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool operator==(const FrameRect&) const = default;
};

struct TransformOptions {
    // Clockwise quarter turns, 0..3.
    qint64 turns = 0;
    bool flipH = false;
    bool flipV = false;
    FrameRect crop;
    bool operator==(const TransformOptions&) const = default;
};

struct ResizeOptions {
    SocialTarget target = SocialTarget::vertical;
    ResizeFill fill = ResizeFill::blur;
    bool operator==(const ResizeOptions&) const = default;
};

struct FrameSize {
    qint64 width = 0;
    qint64 height = 0;
};

namespace StudioPicture {
inline const QList<std::pair<QString, double>> kCropRatios = {
    {QStringLiteral("1:1"), 1.0},   {QStringLiteral("16:9"), 16.0 / 9.0}, {QStringLiteral("9:16"), 0.5625},
    {QStringLiteral("4:3"), 4.0 / 3.0}, {QStringLiteral("3:4"), 0.75}};

bool cropActive(const TransformOptions& options);
bool hasCropRotate(const TransformOptions& options);
// The frame aspect as shown: inverted at odd turns.
double shownAspect(const TransformOptions& options, const StudioInput& input);
// The largest centred rectangle of that ratio; the whole frame without one.
FrameRect centeredCropRect(std::optional<double> ratio, const TransformOptions& options, const StudioInput& input);
// Whether the crop is that ratio within 1 %.
bool cropIsRatio(const TransformOptions& options, const StudioInput& input, double ratio);
TransformOptions turned(TransformOptions options, int quarterTurns);
ConversionConfig buildTransformConfig(const TransformOptions& options, const StudioInput& input);
FrameSize targetSize(SocialTarget target);
QString targetLabel(SocialTarget target);
QString targetSuffix(SocialTarget target);
ConversionConfig buildResizeConfig(const ResizeOptions& options, const StudioInput& input);
} // namespace StudioPicture

QString toString(SocialTarget target);
QString toString(ResizeFill fill);
std::optional<SocialTarget> socialTargetFromString(const QString& name);
std::optional<ResizeFill> resizeFillFromString(const QString& name);

} // namespace korvel
