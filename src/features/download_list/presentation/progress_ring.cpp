/*
 * Paints a full faint circle with an arc over it for the fraction done. Each setter ignores an
 * equal value, and otherwise stores it, schedules a repaint and notifies bindings.
 */
#include "features/download_list/presentation/progress_ring.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace korvel {

ProgressRing::ProgressRing(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ProgressRing::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so half the stroke would fall outside the item without
    // this inset.
    const double inset = m_stroke / 2;
    const QRectF box = boundingRect().adjusted(inset, inset, -inset, -inset);
    QColor track = m_color;
    track.setAlphaF(0.25f);
    painter->setPen(QPen(track, m_stroke));
    painter->drawEllipse(box);
    // A value of 0.25 spans -1440 units, a quarter turn clockwise.
    painter->setPen(QPen(m_color, m_stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles are in sixteenths of a degree, counter-clockwise from three o'clock.
    painter->drawArc(box, 90 * 16, -int(std::round(m_value * 360 * 16)));
}

void ProgressRing::setValue(double value) {
    // NaN would pass through the clamp and never equal the stored value; it and both infinities
    // count as 0.
    value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    if (value == m_value)
        return;
    m_value = value;
    update();
    Q_EMIT changed();
}

void ProgressRing::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT changed();
}

void ProgressRing::setStroke(double stroke) {
    if (stroke == m_stroke)
        return;
    m_stroke = stroke;
    update();
    Q_EMIT changed();
}

} // namespace korvel
