#pragma once

#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace korvel {

// The symbols of the caption buttons, in paint-switch order.
enum class CaptionGlyphKind { minimize, maximize, restore, close };

// A caption symbol placed on whole physical pixels. Coordinates are physical
// pixels relative to the glyph's origin after the sub-pixel phase was taken
// out, so whole numbers fall on pixel edges at every display scale.
struct CaptionGlyphGeometry {
    double unit = 0;        // physical pixels per design unit (16 units a side)
    int stroke = 0;         // whole physical pixels
    double radius = 0;      // outline corner radius
    double innerRadius = 0;
    QRectF bar;             // minimize
    QRectF square;          // maximize, and the front square of restore
    QRectF backSquare;      // restore
    double backOffset = 0;  // restore: how far the back square sits right and up
    QLineF stroke1, stroke2; // close
    double lineWidth = 0;
};

// Halves away from zero, as the glyph's pixel snapping rounds.
double nearestWhole(double value);

// The geometry of one symbol in a box of the given logical size at the given
// device pixel ratio, whose origin lies `phase` (fractional physical pixels)
// past a pixel edge; none when nothing is to be painted.
std::optional<CaptionGlyphGeometry> captionGlyphGeometry(CaptionGlyphKind kind, QSizeF size, double devicePixelRatio,
                                                         QPointF phase = {});

} // namespace korvel
