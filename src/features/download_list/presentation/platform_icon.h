#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A site's icon by its key: the site's SVG drawn fitted and centred (in
// plain white in a dark theme when the site's colour is nearly black),
// else the site's fallback glyph in the given colour or the site's own.
class PlatformIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString platform READ platform WRITE setPlatform NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)

public:
    explicit PlatformIcon(QQuickItem* parent = nullptr);

    QString platform() const { return m_platform; }
    void setPlatform(const QString& platform);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    // The site's asset at a size, white where opaque when `white`; null
    // when the site has none or it cannot be read.
    static QImage asset(const QString& platform, const QSize& size, bool white);
    // Whether a dark theme draws the site's asset in white.
    static bool whiteInDark(const QString& platform);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QString m_platform;
    QColor m_color;
    bool m_dark = false;
};

} // namespace korvel
