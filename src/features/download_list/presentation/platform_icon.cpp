/*
 * Draws a site's icon as a square centred in the item. A changed property or size schedules a
 * repaint; `paint` then works out the size in device pixels and asks `asset` for a raster of the
 * SVG, falling back to a font glyph when that image is null. The rasters live in one process-wide
 * cache behind a mutex, since painting may happen on more than one thread.
 */
#include "features/download_list/presentation/platform_icon.h"

#include "core/utils/url/platform_style_helper.h"
#include "core/ui/material_glyphs.h"

#include <QCache>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <cmath>

namespace korvel {

namespace {

// Turns a gamma-encoded sRGB channel from 0 to 1 into linear light: a straight line near black, a
// power curve above it. 0.5 gives about 0.214.
double channel(double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1, with green counting most.
double relativeLuminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QImage readPlatformAsset(const QString& path, const QSize& size, bool white) {
    QImageReader reader(QStringLiteral(":/") + path);
    // Set before reading, so that the SVG is rasterised at this size instead of being scaled
    // afterwards.
    reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull() || !white)
        return image;
    // The tint needs an alpha channel to work with, and a painter needs a format it can draw on.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&image);
    // SourceIn keeps the image's alpha and replaces its colour, so the shape and its smooth edges
    // survive the white fill.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(image.rect(), Qt::white);
    return image;
}

} // namespace

PlatformIcon::PlatformIcon(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &PlatformIcon::changed, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void PlatformIcon::setPlatform(const QString& platform) {
    if (m_platform == platform)
        return;
    m_platform = platform;
    Q_EMIT changed();
}

void PlatformIcon::setColor(const QColor& color) {
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT changed();
}

void PlatformIcon::setDark(bool dark) {
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT changed();
}

// A grey of 0x33 has a luminance of about 0.03 and turns white; a grey of 0x80, at about 0.22,
// keeps its colour.
bool PlatformIcon::whiteInDark(const QString& platform) {
    return relativeLuminance(QColor::fromRgba(PlatformStyleHelper::getColorForPlatform(platform))) < 0.15;
}

QImage PlatformIcon::asset(const QString& platform, const QSize& size, bool white) {
    const auto path = PlatformStyleHelper::getSvgPathForPlatform(platform);
    if (!path || size.isEmpty())
        return {};
    // A list repaints a site's icon on every row it scrolls into view:
    // reading the SVG again each time would cost a frame. Rendering threads
    // of several windows share the cache.
    static QMutex lock;
    static QCache<QString, QImage> drawn(256);
    // Keyed by the asset's path, not the site, so sites sharing a file share the raster. The tint
    // is part of the key because both variants can be in use.
    const QString key = QStringLiteral("%1|%2x%3|%4").arg(*path).arg(size.width()).arg(size.height()).arg(white);
    // Held across the read too, so a second thread wanting the same icon waits and then finds it
    // cached.
    const QMutexLocker locked(&lock);
    // The copy is made under the lock and shares the pixels by reference count, so it stays valid
    // if the cache later evicts its entry.
    if (const QImage* image = drawn.object(key))
        return *image;
    QImage image = readPlatformAsset(*path, size, white);
    // The cache owns the new object. Each entry has the default cost of 1, so the limit of 256
    // counts images, not bytes.
    drawn.insert(key, new QImage(image));
    return image;
}

void PlatformIcon::paint(QPainter* painter) {
    const qreal side = std::min(width(), height());
    if (side <= 0)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up so the raster is never smaller than the area it fills: a side of 15 at a ratio of
    // 1.5 gives 23 pixels.
    const int pixels = int(std::ceil(side * ratio));
    const QImage image = asset(m_platform, QSize(pixels, pixels), m_dark && whiteInDark(m_platform));
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    if (!image.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(box, image);
        return;
    }
    QFont font(MaterialGlyphs::fontFamily());
    font.setPixelSize(int(std::round(side)));
    painter->setFont(font);
    painter->setPen(m_color.isValid() ? m_color
                                      : QColor::fromRgba(PlatformStyleHelper::getColorForPlatform(m_platform)));
    painter->drawText(box, Qt::AlignCenter, MaterialGlyphs::glyph(PlatformStyleHelper::getIconForPlatform(m_platform)));
}

} // namespace korvel
