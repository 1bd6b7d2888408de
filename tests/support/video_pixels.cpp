/*
 * Turns pictures into single numbers for tests to compare: one function samples a single row for
 * strong colour, the other averages differences over every pixel.
 */
#include "support/video_pixels.h"

#include <QColor>
#include <algorithm>
#include <cstdlib>

namespace korvel::test {

int colouredPixels(const QImage& image, QRect area) {
    // Grabs of high-density windows carry their ratio; the area is in logical pixels.
    const qreal ratio = image.devicePixelRatio();
    // Clipping keeps pixelColor inside the image; an area wholly outside leaves an empty
    // rectangle, so the loop never runs and the count is 0.
    QRect pixels = area.isEmpty()
                       ? image.rect()
                       : QRect((area.topLeft() * ratio), (area.size() * ratio)).intersected(image.rect());
    int coloured = 0;
    const int y = pixels.center().y();
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        const int high = std::max({pixel.red(), pixel.green(), pixel.blue()});
        const int low = std::min({pixel.red(), pixel.green(), pixel.blue()});
        // Greys have a spread of 0; (200, 120, 120) spreads exactly 80 and is not counted, (200,
        // 119, 120) is.
        coloured += high - low > 80 ? 1 : 0;
    }
    return coloured;
}

double meanDifference(const QImage& shown, const QImage& reference) {
    if (shown.isNull() || reference.isNull())
        return 1.0;
    const QImage a = shown.convertToFormat(QImage::Format_RGB888);
    const QImage b = reference.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB888);
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Rows may end in padding bytes, so each is fetched separately and read only for width * 3
        // bytes.
        const uchar* left = a.constScanLine(y);
        const uchar* right = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x)
            total += std::abs(int(left[x]) - int(right[x]));
    }
    return total / (255.0 * a.width() * a.height() * 3);
}

} // namespace korvel::test
