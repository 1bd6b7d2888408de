#pragma once

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <cstdlib>
#include <optional>

// Where the drawn pixels of an item sit in a grabbed frame, for checks of
// what a person sees rather than of the boxes items are laid out in.
namespace korvel::test {

// The vertical middle, in scene pixels, of the rows of `frame` inside
// `item`'s scene rectangle, less its left and right padding (where a
// control's label leaves room for its mark), that hold a pixel unlike the
// one at that rectangle's top-left corner (the background the item is drawn
// on); none when the item draws nothing there.
inline std::optional<double> inkMiddleY(const QImage& frame, const QQuickItem* item, double devicePixelRatio = 1)
{
    const double left = item->property("leftPadding").toDouble();
    const double right = item->property("rightPadding").toDouble();
    const QRectF scene = item->mapRectToScene(QRectF(left, 0, item->width() - left - right, item->height()));
    const QRect area = QRectF(scene.topLeft() * devicePixelRatio, scene.size() * devicePixelRatio)
                           .toAlignedRect()
                           .intersected(frame.rect());
    if (area.isEmpty())
        return std::nullopt;
    const QRgb background = frame.pixel(area.topLeft());
    const auto differs = [background](QRgb pixel) {
        return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
                   std::abs(qBlue(pixel) - qBlue(background)) >
               96;
    };
    int first = -1;
    int last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (differs(frame.pixel(x, y))) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    if (first < 0)
        return std::nullopt;
    return (first + last + 1) / 2.0 / devicePixelRatio;
}

// The vertical middle of `item`'s scene rectangle.
inline double boxMiddleY(const QQuickItem* item)
{
    return item->mapToScene(QPointF(0, item->height() / 2)).y();
}

} // namespace korvel::test
