#include "features/shell/domain/caption_glyph_geometry.h"

#include <algorithm>
#include <cmath>

namespace korvel {

double nearestWhole(double value) { return std::round(value); }

std::optional<CaptionGlyphGeometry> captionGlyphGeometry(CaptionGlyphKind kind, QSizeF size, double r, QPointF phase)
{
    if (!(r > 0) || size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    const double fx = phase.x();
    const double fy = phase.y();
    CaptionGlyphGeometry g;
    const double u = std::min(size.width(), size.height()) / 16.0 * r;
    g.unit = u;
    g.stroke = std::max(1, int(std::floor(u + 0.25)));
    const double s = g.stroke;
    g.radius = nearestWhole(1.5 * u);
    g.innerRadius = std::max(0.0, g.radius - s);
    switch (kind) {
    case CaptionGlyphKind::minimize: {
        const double left = nearestWhole(2 * u + fx);
        const double right = nearestWhole(14 * u + fx);
        const double top = nearestWhole(8 * u + fy - s / 2);
        g.bar = QRectF(left, top, right - left, s);
        break;
    }
    case CaptionGlyphKind::maximize: {
        const double left = nearestWhole(2 * u + fx);
        const double top = nearestWhole(2 * u + fy);
        const double side = nearestWhole(14 * u + fx) - left;
        g.square = QRectF(left, top, side, side);
        break;
    }
    case CaptionGlyphKind::restore: {
        const double left = nearestWhole(2 * u + fx);
        const double top = nearestWhole(5 * u + fy);
        const double side = nearestWhole(11 * u + fx) - left;
        g.square = QRectF(left, top, side, side);
        g.backOffset = nearestWhole(3 * u);
        g.backSquare = g.square.translated(g.backOffset, -g.backOffset);
        break;
    }
    case CaptionGlyphKind::close: {
        const double h = g.stroke % 2 == 1 ? 0.5 : 0;
        const double x0 = nearestWhole(3 * u + fx) + h;
        const double x1 = nearestWhole(13 * u + fx) + h;
        const double y0 = nearestWhole(3 * u + fy) + h;
        const double y1 = y0 + (x1 - x0);
        g.stroke1 = QLineF(x0, y0, x1, y1);
        g.stroke2 = QLineF(x1, y0, x0, y1);
        g.lineWidth = std::max(s, u);
        break;
    }
    }
    return g;
}

} // namespace korvel
