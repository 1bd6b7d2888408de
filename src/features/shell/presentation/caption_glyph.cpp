#include "features/shell/presentation/caption_glyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cmath>

namespace korvel {

namespace {

QPainterPath outline(const QRectF& rect, const CaptionGlyphGeometry& g)
{
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(rect, g.radius, g.radius);
    const double s = g.stroke;
    ring.addRoundedRect(rect.adjusted(s, s, -s, -s), g.innerRadius, g.innerRadius);
    return ring;
}

} // namespace

CaptionGlyph::CaptionGlyph(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(16, 16);
}

void CaptionGlyph::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    update();
    Q_EMIT kindChanged();
}

void CaptionGlyph::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void CaptionGlyph::setDevicePixelRatio(double ratio)
{
    if (!std::isnan(ratio) && ratio == m_ratio)
        return;
    m_ratio = ratio;
    update();
}

void CaptionGlyph::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemSceneChange && value.window)
        setDevicePixelRatio(value.window->effectiveDevicePixelRatio());
    else if (change == ItemDevicePixelRatioHasChanged)
        setDevicePixelRatio(value.realValue);
    QQuickPaintedItem::itemChange(change, value);
}

void CaptionGlyph::paint(QPainter* painter)
{
    const double r = m_ratio;
    const QPointF origin = mapToScene(QPointF(0, 0)) * r;
    const QPointF phase(origin.x() - std::floor(origin.x()), origin.y() - std::floor(origin.y()));
    if (paintCaptionGlyph(*painter, CaptionGlyphKind(int(m_kind)), m_color, size(), r, phase))
        ++m_paints;
}

bool paintCaptionGlyph(QPainter& painter, CaptionGlyphKind kind, const QColor& color, QSizeF size, double r,
                       QPointF phase)
{
    const auto g = captionGlyphGeometry(kind, size, r, phase);
    if (!g)
        return false;
    painter.save();
    painter.scale(1 / r, 1 / r);
    painter.translate(-phase.x(), -phase.y());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    switch (kind) {
    case CaptionGlyphKind::minimize: painter.drawRect(g->bar); break;
    case CaptionGlyphKind::maximize: painter.drawPath(outline(g->square, *g)); break;
    case CaptionGlyphKind::restore: {
        painter.save();
        QPainterPath clip;
        clip.addRect(g->backSquare.adjusted(-1, -1, 1, 1));
        QPainterPath front;
        const double s = g->stroke;
        front.addRect(g->square.adjusted(-s, -s, s, s));
        painter.setClipPath(clip.subtracted(front));
        painter.drawPath(outline(g->backSquare, *g));
        painter.restore();
        painter.drawPath(outline(g->square, *g));
        break;
    }
    case CaptionGlyphKind::close: {
        painter.setPen(QPen(color, g->lineWidth, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(g->stroke1);
        painter.drawLine(g->stroke2);
        break;
    }
    }
    painter.restore();
    return true;
}

} // namespace korvel
