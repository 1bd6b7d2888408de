#pragma once

#include "core/utils/json.h"

#include <QRectF>
#include <QString>
#include <optional>

namespace korvel {

inline constexpr QLatin1StringView kFloatingCaptureWindowType{"floating_capture"};
inline constexpr QLatin1StringView kFloatingCaptureChannel{"korvel.floating_capture"};

// {"left", "top", "width", "height"} in logical screen pixels.
Json rectangleToJson(const QRectF& rectangle);
// The usable rectangles of a list; anything but a list has none, and an
// element without its four numbers or with no area is skipped.
QList<QRectF> rectanglesFromJson(const Json& value);

// The child window's launch object; none for an empty text, one that is no
// JSON, or a value that is no object.
std::optional<Json> parseFloatingWindowLaunchArgs(const QString& text);

} // namespace korvel
