#pragma once

#include <QList>

namespace korvel {

// The width of a problem row's button strip, from its labels' widths in
// display order: each button at least 72 px, 8 px between them.
double supportActionStripWidth(const QList<double>& labelWidths);
// The strip stands beside the row's name while 360 px stay free for it.
bool supportActionsFitInline(double rowWidth, double stripWidth);

} // namespace korvel
