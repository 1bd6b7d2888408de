/*
 * Loads a picture, decodes it off the UI thread and paints it in a rounded box. A changed address
 * or decode size goes to reload(), which answers from the shared memory cache or starts a
 * background decode, for a web address once its file has been fetched. Results arrive in finish(),
 * which stores the picture with the address and identity it belongs to. m_generation ties the
 * callbacks to their load, so a late one is dropped. paint() draws the picture only while
 * hasImage() holds, that is, while its identity is the current one.
 */
#include "core/ui/cached_image_surface.h"

#include "core/ui/app_image_cache.h"
#include "core/ui/cached_image_rules.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

namespace korvel {

namespace {

// Decoded pictures by source and bound, so a list that scrolls a thumbnail
// back into view does not load it again. Only the UI thread touches it.
QCache<QString, QImage>& decodedImages() {
    static QCache<QString, QImage> cache(32 * 1024); // KiB
    return cache;
}

void remember(const QString& key, const QImage& image) {
    // The cache owns the copy and may evict it at any later insert. The cost is in KiB, like the
    // limit: 200x100 pixels of 4 bytes are 80000 bytes and cost 78. The minimum of 1 keeps tiny
    // pictures from counting as free.
    decodedImages().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

QString sizeKey(const QSize& size) {
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

// Reads the picture at no more than `bound` (sides of 0 unbounded).
QImage decodeBounded(QImageReader& reader, const QSize& bound) {
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid()) {
        const QSize target = CachedImageRules::boundedImageSize(original, bound);
        // Set before read(), so a format that can scale while decoding need not produce the full
        // picture first.
        if (target != original)
            reader.setScaledSize(target);
        return reader.read();
    }
    // A format that does not tell its size before decoding.
    const QImage image = reader.read();
    // A failed read gives a null image of size 0x0, which boundedImageSize() returns unchanged, so
    // the null image is passed on as it is.
    const QSize target = CachedImageRules::boundedImageSize(image.size(), bound);
    return target == image.size() ? image
                                  : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Where the picture lands in the box and which part of it shows.
std::pair<QRectF, QRectF> placement(const QSizeF& image, const QRectF& box, int fillMode) {
    const QRectF whole(QPointF(0, 0), image);
    if (fillMode == CachedImageSurface::Stretch)
        return {box, whole};
    // The divisions need a picture with pixels; paint() checks hasImage() before it calls this.
    const double scaleX = box.width() / image.width();
    const double scaleY = box.height() / image.height();
    if (fillMode == CachedImageSurface::PreserveAspectFit) {
        const QSizeF shown = image * std::min(scaleX, scaleY);
        QRectF target(QPointF(0, 0), shown);
        target.moveCenter(box.center());
        return {target, whole};
    }
    // Crop fills the box and cuts the picture instead. For 400x200 in a 100x100 box the scales are
    // 0.25 and 0.5; the larger one leaves 200x200 of the picture visible, centred from x = 100 to
    // 300. Fit would take 0.25 and show all of it at 100x50.
    const QSizeF visible = box.size() / std::max(scaleX, scaleY);
    QRectF source(QPointF(0, 0), visible);
    source.moveCenter(whole.center());
    return {box, source};
}

} // namespace

CachedImageSurface::CachedImageSurface(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

CachedImageSurface::~CachedImageSurface() = default;

void CachedImageSurface::setUrl(const QString& url) {
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    reload();
}

void CachedImageSurface::setIdentity(const QString& identity) {
    if (identity == m_identity)
        return;
    // Read before m_identity changes, because hasImage() compares against it.
    const bool shown = hasImage();
    m_identity = identity;
    Q_EMIT identityChanged();
    if (m_image.isNull() || m_imageIdentity == m_identity)
        return;
    // The address may change next; only then is it known whether the
    // picture is this identity's own.
    polish();
    if (shown) {
        Q_EMIT statusChanged(); // hasImage
        update();
    }
}

void CachedImageSurface::updatePolish() {
    QQuickPaintedItem::updatePolish();
    // With a different address the old picture stays hidden here, and finish() replaces it once
    // the new load ends.
    if (m_image.isNull() || m_imageIdentity == m_identity || m_imageUrl != m_url)
        return;
    // The same address under a new identity: the picture is its own.
    m_imageIdentity = m_identity;
    Q_EMIT statusChanged(); // hasImage
    update();
}

void CachedImageSurface::setDecodeSize(const QSize& size) {
    if (size == m_decodeSize)
        return;
    m_decodeSize = size;
    Q_EMIT decodeSizeChanged();
    reload();
}

void CachedImageSurface::setFillMode(int mode) {
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    Q_EMIT appearanceChanged();
    update();
}

void CachedImageSurface::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT appearanceChanged();
    update();
}

void CachedImageSurface::setBackgroundColor(const QColor& color) {
    if (color == m_background)
        return;
    m_background = color;
    Q_EMIT appearanceChanged();
    update();
}

void CachedImageSurface::componentComplete() {
    QQuickPaintedItem::componentComplete();
    reload();
}

void CachedImageSurface::reload() {
    // Properties set while QML is still creating the item start no load; componentComplete() then
    // starts one with all of them in place.
    if (!isComponentComplete())
        return;
    // Raised before any of the returns below, so an older load still running is void even when
    // this one ends at once or the address is now empty.
    ++m_generation;
    if (m_url.isEmpty()) {
        m_image = {};
        m_imageUrl.clear();
        setStatus(Null);
        update();
        return;
    }
    const QSize bound = m_decodeSize;
    if (CachedImageRules::isLocalPath(m_url)) {
        const QString path = CachedImageRules::localFilePath(m_url);
        const QFileInfo file(path);
        if (!file.isFile()) {
            finish({});
            return;
        }
        // The modification time is part of the key, so a file overwritten under the same path
        // misses the old entry. The bound is part of it too, as each size is decoded separately.
        const QString key = path + QLatin1Char('|') + QString::number(file.lastModified().toMSecsSinceEpoch()) +
                            QLatin1Char('|') + sizeKey(bound);
        if (const QImage* cached = decodedImages().object(key)) {
            finish(*cached);
            return;
        }
        // m_image is left alone while loading, which is what keeps the previous picture on screen
        // for an unchanged identity.
        setStatus(Loading);
        // The function runs on a worker thread, so it captures copies of the path and bound and
        // touches no member of the item.
        decodeInBackground(key, [path, bound] {
            QImageReader reader(path);
            return decodeBounded(reader, bound);
        });
        return;
    }
    // A web address has no modification time in its key: a picture still held in memory is shown
    // again without a fetch.
    const QString key = m_url + QLatin1Char('|') + sizeKey(bound);
    if (const QImage* cached = decodedImages().object(key)) {
        finish(*cached);
        return;
    }
    setStatus(Loading);
    AppImageCache::manager().fetch(
        QUrl(m_url), this, [this, key, bound, generation = m_generation](std::optional<QString> file) {
            // If this load was number 4 and the address has changed since, m_generation is 5 and
            // the file is ignored. Past this check the numbers agree, so decodeInBackground()
            // captures the right one.
            if (generation != m_generation)
                return;
            if (!file) {
                finish({});
                return;
            }
            decodeInBackground(key, [path = *file, bound] {
                QImageReader reader(path);
                return decodeBounded(reader, bound);
            });
        });
}

void CachedImageSurface::decodeInBackground(const QString& key, std::function<QImage()> decode) {
    // The watcher goes with this item; a decode still running then finishes unseen.
    auto* watcher = new QFutureWatcher<QImage>(this);
    // Connected before setFuture(), so that the end of a very quick decode is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key, generation = m_generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        const QImage image = watcher->result();
        // A failed decode is not kept, so the next load of the same key tries again.
        if (!image.isNull())
            remember(key, image);
        finish(image);
    });
    watcher->setFuture(QtConcurrent::run(std::move(decode)));
}

void CachedImageSurface::finish(const QImage& image) {
    const bool wasShown = hasImage();
    m_image = image;
    m_imageUrl = m_url;
    m_imageIdentity = m_identity;
    // The status can stay Ready while hasImage changes: after a new identity hid the old picture,
    // a cached one for the new address is shown without passing through Loading. setStatus() sends
    // nothing then, so the signal is sent here.
    if (!setStatus(image.isNull() ? Error : Ready) && wasShown != hasImage())
        Q_EMIT statusChanged(); // hasImage
    update();
}

bool CachedImageSurface::setStatus(Status status) {
    if (status == m_status)
        return false;
    m_status = status;
    Q_EMIT statusChanged();
    return true;
}

void CachedImageSurface::paint(QPainter* painter) {
    const QRectF box = boundingRect();
    if (box.isEmpty())
        return;
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    QPainterPath rounded;
    // At most half the shorter side: a radius of 30 in a 100x40 box becomes 20.
    const qreal radius = std::clamp<qreal>(m_radius, 0, std::min(box.width(), box.height()) / 2);
    rounded.addRoundedRect(box, radius, radius);
    if (m_background.alpha() > 0)
        painter->fillPath(rounded, m_background);
    if (!hasImage())
        return;
    // The picture is a brush filling the rounded shape, so its corners are
    // smoothed as any other path's edge.
    const auto [target, source] = placement(QSizeF(m_image.size()), box, m_fillMode);
    // The steps apply to a picture point in reverse order: subtract the source corner, scale, move
    // to the target. In the crop example above, x = 300 becomes 200, then 100, the right edge of
    // the box.
    QTransform transform;
    transform.translate(target.x(), target.y());
    transform.scale(target.width() / source.width(), target.height() / source.height());
    transform.translate(-source.x(), -source.y());
    QBrush brush(m_image);
    brush.setTransform(transform);
    // An image brush repeats beyond its picture, so the fill is limited to the target; otherwise
    // copies would show in the bars that Fit leaves free.
    QPainterPath shown;
    shown.addRect(target);
    painter->fillPath(rounded.intersected(shown), brush);
}

} // namespace korvel
