#include "support/video_pixels.h"

#include <QColor>
#include <algorithm>

namespace korvel::test {

int colouredPixels(const QImage& image, QRect area) {
    // Grabs of high-density windows carry their ratio; the area is in logical pixels.
    const qreal ratio = image.devicePixelRatio();
    QRect pixels = area.isEmpty()
                       ? image.rect()
                       : QRect((area.topLeft() * ratio), (area.size() * ratio)).intersected(image.rect());
    int coloured = 0;
    const int y = pixels.center().y();
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        const int high = std::max({pixel.red(), pixel.green(), pixel.blue()});
        const int low = std::min({pixel.red(), pixel.green(), pixel.blue()});
        coloured += high - low > 80 ? 1 : 0;
    }
    return coloured;
}

} // namespace korvel::test
