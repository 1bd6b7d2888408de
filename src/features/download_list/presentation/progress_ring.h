#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A small determinate progress ring: a faint track and an arc from the top,
// clockwise, for the fraction done.
class ProgressRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(double stroke READ stroke WRITE setStroke NOTIFY changed)

public:
    explicit ProgressRing(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    double value() const { return m_value; }
    void setValue(double value);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double stroke() const { return m_stroke; }
    void setStroke(double stroke);

Q_SIGNALS:
    void changed();

private:
    double m_value = 0;
    QColor m_color = Qt::blue;
    double m_stroke = 2;
};

} // namespace korvel
