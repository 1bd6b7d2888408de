#pragma once

#include <QImage>
#include <QRect>

namespace korvel::test {

// Saturated pixels along the middle row of `area` (the whole picture when
// empty): the colour bars of the test clips, not the greys, black and white
// around them.
int colouredPixels(const QImage& image, QRect area = {});

// The mean absolute difference of two pictures, 0 to 1 over every channel,
// after scaling `reference` to the size of `shown`.
double meanDifference(const QImage& shown, const QImage& reference);

} // namespace korvel::test
