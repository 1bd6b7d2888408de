#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace korvel {

// What a display reports: its full size and, where known, its visible area.
struct DisplayGeometry {
    QSizeF size;
    std::optional<QPointF> visiblePosition;
    std::optional<QSizeF> visibleSize;
};

struct RestoredWindowState {
    QSizeF size;
    QPointF position;
    bool isMaximized = false;
    bool operator==(const RestoredWindowState&) const = default;
};

// The main window's placement rules; pure functions.
namespace WindowRules {
QRectF workAreaOf(const DisplayGeometry& display);
QSizeF minimumSizeFor(const QSizeF& workArea);
RestoredWindowState restoreWindowState(bool savedMaximized, std::optional<double> savedX, std::optional<double> savedY,
                                       const QRectF& workArea, double savedHeight, double savedWidth);
} // namespace WindowRules

// Placement of the small always-on-top child window (300 x 420) inside a
// display's visible area; pure functions.
namespace WindowGeometryService {
inline constexpr double kWidth = 300;
inline constexpr double kHeight = 420;
inline constexpr double kMargin = 24;
inline constexpr double kGap = 12;

QRectF visibleRect(const QSizeF& fullSize, std::optional<QPointF> visiblePosition, std::optional<QSizeF> visibleSize);
QPointF clampPosition(const QPointF& wanted, const QRectF& area);
QPointF bottomRightPosition(const QRectF& area);
QRectF chooseDisplayForWindow(const QList<QRectF>& displays, const QRectF& primary, const QRectF& window);
QPointF avoidOverlaps(const QList<QRectF>& others, const QPointF& wanted, const QRectF& area);
} // namespace WindowGeometryService

} // namespace korvel
