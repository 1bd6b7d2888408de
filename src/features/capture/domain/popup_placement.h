#pragma once

#include "core/services/window/window_geometry.h"
#include "features/capture/domain/capture_preferences.h"

#include <QList>
#include <QRectF>
#include <optional>

namespace korvel {

// The popup window's fixed size in logical pixels.
inline constexpr QSizeF kPopupWindowSize{WindowGeometryService::kWidth, WindowGeometryService::kHeight};

// The language of the popup's texts for a locale name ("pt_BR", "zh-Hans"):
// its first part when the popup speaks it, else "en".
QString captureLocaleCode(const QString& localeName);

// The visible areas of the displays as the popup sees them; none when the
// screens cannot be read.
struct PopupDisplays {
    QList<QRectF> visibleAreas;
    std::optional<QRectF> primary;
};

// Where the popup goes: the saved position while a display holds the whole
// window, else 24 px from the bottom-right corner of the primary display,
// then moved off the rectangles to avoid. None when there is no primary
// display to fall back on.
std::optional<QPointF> popupPlacement(const std::optional<WindowPosition>& saved,
                                      const std::optional<PopupDisplays>& displays, const QList<QRectF>& avoid);

} // namespace korvel
