#pragma once

#include "core/platform/timer_source.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/player/presentation/player_host_ports.h"
#include "features/player/presentation/player_info_row.h"

#include <QMatrix4x4>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class DesktopFiles;

// The full-window viewer of downloaded images: one image, or a carousel
// paged through in the opener's order. Zoom and pan are one transformation
// that a page change resets; the chrome hides after 3 s without movement,
// keys or page changes.
class ImageViewerState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the playback host")
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(bool carousel READ carousel CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY currentChanged)
    Q_PROPERTY(QMatrix4x4 transform READ transform NOTIFY transformChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY transformChanged)
    Q_PROPERTY(bool chromeVisible READ chromeVisible NOTIFY chromeVisibleChanged)
    Q_PROPERTY(QString hintKey READ hintKey CONSTANT)
public:
    struct Services {
        std::shared_ptr<DesktopFiles> desktop;
        std::shared_ptr<TimerSource> timers;
        // Its error toasts.
        std::shared_ptr<PlayerHostWindow> window;
    };
    static constexpr auto chromeHideDelay = std::chrono::seconds(3);

    // `carousel`, when not empty, is what is paged through; it starts at
    // `download` when that is among it, else at the first image.
    ImageViewerState(DownloadEntity download, QList<DownloadEntity> carousel, Services services,
                     QObject* parent = nullptr);
    ~ImageViewerState() override;

    int count() const { return int(m_images.size()); }
    bool carousel() const { return m_images.size() > 1; }
    int currentIndex() const { return m_current; }
    QString fileName() const { return m_images[m_current].filename; }
    const QMatrix4x4& transform() const { return m_transform; }
    // The largest scale of the transformation's three axes.
    double zoom() const;
    bool chromeVisible() const { return m_chromeVisible; }
    QString hintKey() const;

    Q_INVOKABLE QUrl imageUrl(int index) const;
    Q_INVOKABLE QString imageFileName(int index) const;
    // Whether the image's file is where its download says.
    Q_INVOKABLE bool imageExists(int index) const;
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void resetZoom();
    // A drag over a zoomed image moves it.
    Q_INVOKABLE void pan(double dx, double dy);
    // Twice the size about the tapped point, or back to the fitted image.
    Q_INVOKABLE void doubleTap(double x, double y);
    // Shows another page: the zoom starts over and the chrome shows.
    Q_INVOKABLE void goTo(int index);
    Q_INVOKABLE void showChrome();
    // A tap no control took.
    Q_INVOKABLE void toggleChrome();
    // A key pressed; false when it is left to the screens below.
    Q_INVOKABLE bool handleKey(int key);
    // Label and value rows of the current image.
    Q_INVOKABLE QList<korvel::PlayerInfoRow> imageInfo() const;
    // The file selected in the file manager, or its folder when the file is gone.
    Q_INVOKABLE void showInFolder(int index);
    Q_INVOKABLE void close();

    // The position of the download in `images`, or 0.
    static int initialIndex(const DownloadRecords& images, qint64 downloadId);

Q_SIGNALS:
    void currentChanged();
    void transformChanged();
    void chromeVisibleChanged();
    // The viewer asks to go away.
    void closeRequested();

private:
    void setTransform(const QMatrix4x4& transform);
    void setChromeVisible(bool visible);
    void startHideTimer();
    QCoro::Task<> revealImage(DownloadEntity image);

    QList<DownloadEntity> m_images;
    Services m_services;
    int m_current = 0;
    QMatrix4x4 m_transform;
    bool m_chromeVisible = true;
    std::unique_ptr<TimerSource::Handle> m_hideTimer;
};

} // namespace korvel
