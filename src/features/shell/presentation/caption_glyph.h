#pragma once

#include "features/shell/domain/caption_glyph_geometry.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The minimize, maximize, restore and close symbols of the caption buttons,
// painted on whole physical pixels at every display scale.
class CaptionGlyph : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    enum class Kind { Minimize, Maximize, Restore, Close };
    Q_ENUM(Kind)

    explicit CaptionGlyph(QQuickItem* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double devicePixelRatio() const { return m_ratio; }
    // How many times the glyph painted (tests).
    int paintCount() const { return m_paints; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void kindChanged();
    void colorChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void setDevicePixelRatio(double ratio);

    Kind m_kind = Kind::Minimize;
    QColor m_color = Qt::black;
    double m_ratio = 1;
    int m_paints = 0;
};

// Paints one symbol in a box of `size` logical pixels at ratio r whose origin
// lies `phase` physical pixels past a pixel edge; false when nothing is painted.
bool paintCaptionGlyph(QPainter& painter, CaptionGlyphKind kind, const QColor& color, QSizeF size, double r,
                       QPointF phase = {});

} // namespace korvel
