#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace korvel {

// Draws one picture of AppCachedImage: loads it from a local file or a web
// address (through the application's image cache), decodes it on a worker at no more than `decodeSize`,
// and paints it over `backgroundColor`, clipped to rounded corners of
// `radius` with smooth edges. Painting with QPainter keeps the rounding on
// every scene graph backend, the software one included.
//
// `identity` names what the picture is of (a list row's item, say). While a
// changed address of the same identity loads (a web thumbnail replaced by the
// item's local file), the previous picture stays on screen. A picture of
// another identity is never shown: a list that hands this item to another row
// shows nothing of the last row's picture while the new one loads. A list sets
// a row's roles one by one, so a new identity alone hides the picture, and the
// next polish shows it again if the address turned out to be the same.
class CachedImageSurface : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString identity READ identity WRITE setIdentity NOTIFY identityChanged)
    // Device pixels; 0 leaves that side unbounded.
    Q_PROPERTY(QSize decodeSize READ decodeSize WRITE setDecodeSize NOTIFY decodeSizeChanged)
    // The values of Image.FillMode: Stretch, PreserveAspectFit, PreserveAspectCrop.
    Q_PROPERTY(int fillMode READ fillMode WRITE setFillMode NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY appearanceChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY appearanceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY statusChanged)
    // The decoded picture's size, for checks.
    Q_PROPERTY(QSize decodedSize READ decodedSize NOTIFY statusChanged)
public:
    // The values of Image.Status.
    enum Status { Null, Ready, Loading, Error };
    Q_ENUM(Status)
    enum FillMode { Stretch = 0, PreserveAspectFit = 1, PreserveAspectCrop = 2 };

    explicit CachedImageSurface(QQuickItem* parent = nullptr);
    ~CachedImageSurface() override;

    QString url() const { return m_url; }
    void setUrl(const QString& url);
    QString identity() const { return m_identity; }
    void setIdentity(const QString& identity);
    QSize decodeSize() const { return m_decodeSize; }
    void setDecodeSize(const QSize& size);
    int fillMode() const { return m_fillMode; }
    void setFillMode(int mode);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    Status status() const { return m_status; }
    // Whether a picture is on screen: one of this identity.
    bool hasImage() const { return !m_image.isNull() && m_imageIdentity == m_identity; }
    QSize decodedSize() const { return hasImage() ? m_image.size() : QSize(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void urlChanged();
    void identityChanged();
    void decodeSizeChanged();
    void appearanceChanged();
    void statusChanged();

protected:
    void componentComplete() override;
    void updatePolish() override;

private:
    void reload();
    // Decodes off the UI thread and keeps the result under `key` as well.
    void decodeInBackground(const QString& key, std::function<QImage()> decode);
    void finish(const QImage& image);
    // Whether it changed.
    bool setStatus(Status status);

    QString m_url;
    QString m_identity;
    QSize m_decodeSize;
    int m_fillMode = PreserveAspectCrop;
    qreal m_radius = 0;
    QColor m_background = Qt::transparent;
    Status m_status = Null;
    QImage m_image;
    // What `m_image` was loaded from, and the identity it was shown for.
    QString m_imageUrl;
    QString m_imageIdentity;
    // Each load's number; a result of an older load is dropped.
    quint64 m_generation = 0;
};

} // namespace korvel
