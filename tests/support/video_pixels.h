#pragma once

#include <QImage>
#include <QRect>

namespace korvel::test {

// Saturated pixels along the middle row of `area` (the whole picture when
// empty): the colour bars of the test clips, not the greys, black and white
// around them.
int colouredPixels(const QImage& image, QRect area = {});

} // namespace korvel::test
