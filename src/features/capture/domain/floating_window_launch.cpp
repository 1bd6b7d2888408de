/*
 * Writes and reads the JSON that describes screen rectangles, and checks the launch text of the
 * popup window. Reading drops what it cannot use instead of failing.
 */
#include "features/capture/domain/floating_window_launch.h"

#include "core/utils/json_fields.h"

namespace korvel {

Json rectangleToJson(const QRectF& rectangle) {
    return Json{{"left", rectangle.left()},
                {"top", rectangle.top()},
                {"width", rectangle.width()},
                {"height", rectangle.height()}};
}

QList<QRectF> rectanglesFromJson(const Json& value) {
    QList<QRectF> rectangles;
    if (!value.is_array())
        return rectangles;
    for (const Json& element : value) {
        const auto left = JsonLenient::optionalNumber(element, "left");
        const auto top = JsonLenient::optionalNumber(element, "top");
        const auto width = JsonLenient::optionalNumber(element, "width");
        const auto height = JsonLenient::optionalNumber(element, "height");
        // Left and top may be negative, as on a monitor to the left of the primary one, but a 0 by
        // 1080 rectangle is skipped.
        if (left && top && width && height && *width > 0 && *height > 0)
            rectangles.append(QRectF(*left, *top, *width, *height));
    }
    return rectangles;
}

std::optional<Json> parseFloatingWindowLaunchArgs(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    Json json = parseJsonLenient(text.toUtf8());
    // Valid JSON is not enough: an array or a bare 42 is turned away here.
    if (!json.is_object())
        return std::nullopt;
    return json;
}

} // namespace korvel
