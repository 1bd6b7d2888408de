/*
 * Works out where windows go, from plain rectangles and without state. WindowRules fits a saved
 * size and position to a work area. WindowGeometryService places a child window of fixed size; the
 * positions it answers have passed through clampPosition(), and avoidOverlaps() compares such
 * positions by how much of the other windows they would cover.
 */
#include "core/services/window/window_geometry.h"

#include <QList>
#include <algorithm>

namespace korvel {
namespace {

double overlapArea(const QRectF& a, const QRectF& b)
{
    const double width = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double height = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    // Both sides are tested before multiplying: for rectangles apart on both axes, two negative
    // lengths would give a positive area.
    return width > 0 && height > 0 ? width * height : 0;
}

QRectF childAt(const QPointF& point)
{
    return QRectF(point, QSizeF(WindowGeometryService::kWidth, WindowGeometryService::kHeight));
}

double totalOverlap(const QRectF& window, const QList<QRectF>& others)
{
    double total = 0;
    for (const QRectF& other : others)
        total += overlapArea(window, other);
    return total;
}

} // namespace

namespace WindowRules {

QRectF workAreaOf(const DisplayGeometry& display)
{
    if (display.visibleSize && display.visibleSize->width() > 0 && display.visibleSize->height() > 0)
        return QRectF(display.visiblePosition.value_or(QPointF()), *display.visibleSize);
    if (display.size.width() > 0 && display.size.height() > 0)
        return QRectF(QPointF(), display.size);
    return QRectF(0, 0, 1280, 800);
}

QSizeF minimumSizeFor(const QSizeF& workArea)
{
    // A small work area lowers the minimum: 1366 x 700 gives 1024 x 700.
    return QSizeF(std::min(workArea.width(), 1024.0), std::min(workArea.height(), 720.0));
}

RestoredWindowState restoreWindowState(bool savedMaximized, std::optional<double> savedX, std::optional<double> savedY,
                                       const QRectF& workArea, double savedHeight, double savedWidth)
{
    const QSizeF minimum = minimumSizeFor(workArea.size());
    // The upper limit is nine tenths of the area but not less than the minimum, as std::clamp
    // needs low <= high: in an area 1100 wide, 990 gives way to 1024.
    const double largestWidth = std::max(minimum.width(), 0.9 * workArea.width());
    const double largestHeight = std::max(minimum.height(), 0.9 * workArea.height());
    const double width = std::clamp(savedWidth, minimum.width(), largestWidth);
    const double height = std::clamp(savedHeight, minimum.height(), largestHeight);
    QPointF position;
    // A saved corner may lie up to 100 outside the left or top edge, but must be more than 100
    // short of the right and bottom ones; otherwise the window is centred. In an area from 0 to
    // 1920, x = -50 is taken and becomes 0 below, while x = 1850 is refused.
    if (savedX && savedY && workArea.left() - 100 <= *savedX && *savedX < workArea.right() - 100
        && workArea.top() - 100 <= *savedY && *savedY < workArea.bottom() - 100)
        position = QPointF(*savedX, *savedY);
    else
        position = QPointF(workArea.left() + (workArea.width() - width) / 2, workArea.top() + (workArea.height() - height) / 2);
    position.setX(std::clamp(position.x(), workArea.left(), std::max(workArea.left(), workArea.right() - width)));
    position.setY(std::clamp(position.y(), workArea.top(), std::max(workArea.top(), workArea.bottom() - height)));
    return {QSizeF(width, height), position, savedMaximized};
}

} // namespace WindowRules

namespace WindowGeometryService {

QRectF visibleRect(const QSizeF& fullSize, std::optional<QPointF> visiblePosition, std::optional<QSizeF> visibleSize)
{
    return QRectF(visiblePosition.value_or(QPointF()), visibleSize.value_or(fullSize));
}

QPointF clampPosition(const QPointF& wanted, const QRectF& area)
{
    const auto axis = [](double value, double low, double extent, double size, double start) {
        // The child fits with both margins from an extent of size + 48, so 348 across. Below that
        // the limits would cross, which std::clamp does not allow, and the child is centred: an
        // extent of 320 gives start + 10.
        const double high = start + extent - size - kMargin;
        if (high >= low)
            return std::clamp(value, low, high);
        return start + (extent - size) / 2;
    };
    return QPointF(axis(wanted.x(), area.left() + kMargin, area.width(), kWidth, area.left()),
                   axis(wanted.y(), area.top() + kMargin, area.height(), kHeight, area.top()));
}

QPointF bottomRightPosition(const QRectF& area)
{
    return clampPosition(QPointF(area.right() - kWidth - kMargin, area.bottom() - kHeight - kMargin), area);
}

QRectF chooseDisplayForWindow(const QList<QRectF>& displays, const QRectF& primary, const QRectF& window)
{
    if (displays.isEmpty())
        return primary;
    const QPointF centre = window.center();
    // Right and bottom edges are excluded, so a centre on the border of two adjoining displays
    // belongs to only one of them.
    for (const QRectF& display : displays)
        if (display.left() <= centre.x() && centre.x() < display.right() && display.top() <= centre.y()
            && centre.y() < display.bottom())
            return display;
    double best = -1;
    QRectF chosen = primary;
    for (const QRectF& display : displays) {
        const double overlap = overlapArea(display, window);
        if (overlap > best) {
            best = overlap;
            chosen = display;
        }
    }
    // A window that overlaps no display leaves best at 0 and gets the primary; in a tie the
    // earlier display stays chosen.
    return best > 0 ? chosen : primary;
}

QPointF avoidOverlaps(const QList<QRectF>& others, const QPointF& wanted, const QRectF& area)
{
    const QPointF result = clampPosition(wanted, area);
    const QRectF candidate = childAt(result);
    QList<QRectF> relevant;
    for (const QRectF& other : others)
        if (other.right() > area.left() && area.right() > other.left() && other.bottom() > area.top()
            && area.bottom() > other.top())
            relevant.append(other);
    if (relevant.isEmpty() || totalOverlap(candidate, relevant) == 0)
        return result;
    QList<QRectF> sorted = relevant;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QRectF& a, const QRectF& b) {
        return overlapArea(a, candidate) > overlapArea(b, candidate);
    });
    const QRectF w = sorted.first();
    // In order of preference: above, left, right, below, then above and to the left of the window
    // that covers the child most. With w at 1500, 600 and the child at 1596, 636, the first has y
    // = 600 - 420 - 12 = 168.
    const QPointF alternatives[] = {
        {result.x(), w.top() - kHeight - kGap},
        {w.left() - kWidth - kGap, result.y()},
        {w.right() + kGap, result.y()},
        {result.x(), w.bottom() + kGap},
        {w.left() - kWidth - kGap, w.top() - kHeight - kGap},
    };
    QPointF best = result;
    double bestOverlap = totalOverlap(candidate, relevant);
    for (const QPointF& alternative : alternatives) {
        // Clamping can push a candidate back onto a window, so the overlap is measured after it.
        const QPointF clamped = clampPosition(alternative, area);
        const double overlap = totalOverlap(childAt(clamped), relevant);
        if (overlap == 0)
            return clamped;
        // While no candidate is clear, the least covered one is kept; on equal overlap the earlier
        // stays, beginning with the clamped wish.
        if (overlap < bestOverlap) {
            bestOverlap = overlap;
            best = clamped;
        }
    }
    return best;
}

} // namespace WindowGeometryService

} // namespace korvel
