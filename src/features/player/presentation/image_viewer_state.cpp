/*
 * Holds what the full-window image viewer shows: its list of images, the current one, a view
 * transform and whether the controls are visible. Zoom is not stored but measured from the
 * transform, so buttons, keys and gestures all work on one matrix. Moving to an image or pressing
 * a key shows the controls and restarts a single-shot timer that hides them. Closing only emits a
 * request, and revealing a file runs as a detached coroutine that may outlast the viewer.
 */
#include "features/player/presentation/image_viewer_state.h"

#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/required_port.h"
#include "core/utils/format/formatters.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace korvel {

namespace {

// Both limits bind zoomIn() and zoomOut() only; a matrix given to setTransform() is taken as it
// is.
constexpr double smallestZoom = 0.1;
constexpr double largestZoom = 10.0;
constexpr double zoomStep = 0.5;

QString imagePath(const DownloadEntity& image) { return QDir(image.savePath).filePath(image.filename); }

PlayerInfoRow infoRow(const QString& label, const QString& value) { return {label, value}; }

} // namespace

// An empty carousel becomes a list of the one download, so m_images has at least one entry and
// m_current is a valid index. The index is looked up in m_images, which must therefore be declared
// before m_current.
ImageViewerState::ImageViewerState(DownloadEntity download, QList<DownloadEntity> carousel, Services services,
                                   QObject* parent)
    : QObject(parent)
    , m_images(carousel.isEmpty() ? QList<DownloadEntity>{download} : std::move(carousel))
    , m_services(std::move(services))
    , m_current(initialIndex(m_images, download.id))
{
    constexpr const char* owner = "ImageViewerState";
    requiredPort(m_services.desktop, owner, "DesktopFiles");
    requiredPort(m_services.timers, owner, "TimerSource");
    requiredPort(m_services.window, owner, "PlayerHostWindow");
    // Uses the timer port, so it has to follow the checks.
    startHideTimer();
}

ImageViewerState::~ImageViewerState()
{
    // The pending callback captures this object and must not fire after it is gone.
    if (m_hideTimer)
        m_hideTimer->cancel();
}

int ImageViewerState::initialIndex(const DownloadRecords& images, qint64 downloadId)
{
    const auto found = std::find_if(images.cbegin(), images.cend(),
                                    [downloadId](const DownloadEntity& image) { return image.id == downloadId; });
    // An id that is not in the list falls back to the first image: among ids 5, 8 and 9, id 8
    // gives 1 and id 7 gives 0. With duplicates the first match wins.
    return found == images.cend() ? 0 : int(found - images.cbegin());
}

// Takes the longest of the three axis columns. The fourth column, which carries the translation,
// is left out, so panning does not alter the result: identity reads 1, and a scale of 2 reads 2
// wherever the image has been moved.
double ImageViewerState::zoom() const
{
    double largest = 0;
    for (int column = 0; column < 3; ++column)
        largest = std::max(largest, double(m_transform.column(column).toVector3D().length()));
    return largest;
}

QString ImageViewerState::hintKey() const
{
    return carousel() ? QStringLiteral("player.imageHintsCarousel") : QStringLiteral("player.imageHintsSingle");
}

QUrl ImageViewerState::imageUrl(int index) const
{
    // An index outside the list yields an empty address, so a view may ask for a neighbour that
    // does not exist.
    return index >= 0 && index < count() ? QUrl::fromLocalFile(imagePath(m_images[index])) : QUrl();
}

QString ImageViewerState::imageFileName(int index) const
{
    return index >= 0 && index < count() ? m_images[index].filename : QString();
}

bool ImageViewerState::imageExists(int index) const
{
    // Looks at the disk on each call, so a file deleted while the viewer is open is noticed at the
    // next one. A folder of that name does not count.
    return index >= 0 && index < count() && QFileInfo(imagePath(m_images[index])).isFile();
}

void ImageViewerState::setTransform(const QMatrix4x4& transform)
{
    // Stops the echo when a view writes back the matrix it has just been told about.
    if (transform == m_transform)
        return;
    m_transform = transform;
    Q_EMIT transformChanged();
}

// Any pan is dropped and the depth axis stays at 1, so a zoom below 1 reads back as 1.
void ImageViewerState::zoomIn()
{
    QMatrix4x4 scaled;
    // Steps are added, not multiplied: 2 becomes 2.5, and 9.8 stops at 10.
    const float next = float(std::clamp(zoom() + zoomStep, smallestZoom, largestZoom));
    scaled.scale(next, next, 1);
    setTransform(scaled);
}

void ImageViewerState::zoomOut()
{
    QMatrix4x4 scaled;
    const float next = float(std::clamp(zoom() - zoomStep, smallestZoom, largestZoom));
    scaled.scale(next, next, 1);
    setTransform(scaled);
}

void ImageViewerState::resetZoom() { setTransform(QMatrix4x4()); }

void ImageViewerState::pan(double dx, double dy)
{
    QMatrix4x4 moved;
    moved.translate(float(dx), float(dy));
    // The shift is applied after the existing scale, so it is measured in view units. At zoom 2 a
    // pan of 10 moves the picture by 10; with the factors swapped it would move by 20.
    setTransform(moved * m_transform);
}

void ImageViewerState::doubleTap(double x, double y)
{
    // A mere pan counts as changed too, so the first double tap then resets instead of zooming.
    if (!m_transform.isIdentity()) {
        resetZoom();
        return;
    }
    QMatrix4x4 zoomed;
    // Doubles the size while the tapped point stays put, as each point p lands on 2p minus the
    // tap. A tap at 100, 50 maps to 200 - 100 and 100 - 50, which is 100, 50 again.
    zoomed.translate(float(-x), float(-y));
    zoomed.scale(2, 2, 1);
    setTransform(zoomed);
}

void ImageViewerState::goTo(int index)
{
    // There is no wrap-around; an index outside the list changes nothing.
    if (index < 0 || index >= count())
        return;
    if (index != m_current) {
        m_current = index;
        Q_EMIT currentChanged();
    }
    // Runs even when the index is already current, so going to the same image still resets its
    // zoom and brings the controls back.
    resetZoom();
    showChrome();
}

void ImageViewerState::setChromeVisible(bool visible)
{
    if (visible == m_chromeVisible)
        return;
    m_chromeVisible = visible;
    Q_EMIT chromeVisibleChanged();
}

void ImageViewerState::startHideTimer()
{
    // At most one timer is pending. An older one left running would hide the controls before the
    // new delay was over.
    if (m_hideTimer)
        m_hideTimer->cancel();
    m_hideTimer = m_services.timers->singleShot(chromeHideDelay, [this] { setChromeVisible(false); });
}

void ImageViewerState::showChrome()
{
    setChromeVisible(true);
    startHideTimer();
}

void ImageViewerState::toggleChrome()
{
    if (!m_chromeVisible) {
        showChrome();
        return;
    }
    // The controls are hidden right away, so the pending timer has nothing left to do.
    if (m_hideTimer)
        m_hideTimer->cancel();
    setChromeVisible(false);
}

bool ImageViewerState::handleKey(int key)
{
    // Any key brings the controls back, even one that is not handled. The result tells the caller
    // whether the key was used.
    showChrome();
    switch (key) {
    case Qt::Key_Left:
        if (!carousel() || m_current == 0)
            return false;
        goTo(m_current - 1);
        return true;
    case Qt::Key_Right:
        // At the last image, index 2 of 3, the key is reported as unused instead of being
        // swallowed.
        if (!carousel() || m_current >= count() - 1)
            return false;
        goTo(m_current + 1);
        return true;
    case Qt::Key_Escape:
        // Also cancels the hide timer that showChrome() started a moment ago.
        close();
        return true;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        zoomIn();
        return true;
    case Qt::Key_Minus:
        zoomOut();
        return true;
    case Qt::Key_0:
        resetZoom();
        return true;
    default:
        return false;
    }
}

// A carousel gets one more row, counted from 1: index 2 among 7 images reads "3 of 7".
QList<PlayerInfoRow> ImageViewerState::imageInfo() const
{
    const DownloadEntity& image = m_images[m_current];
    // Built on the first call and kept for later ones, with the default locale of that moment.
    static const Formatters formatters(QLocale(), {}, nullptr);
    QList<PlayerInfoRow> rows{
        infoRow(AppLocalizations::tr(QStringLiteral("player.infoFilename")), image.filename),
        infoRow(AppLocalizations::tr(QStringLiteral("player.infoSize")), FileUtils::formatBytes(image.totalBytes)),
        infoRow(AppLocalizations::tr(QStringLiteral("player.infoLocation")), image.savePath),
        infoRow(AppLocalizations::tr(QStringLiteral("player.infoFormat")), image.fileExtension().toUpper()),
        infoRow(AppLocalizations::tr(QStringLiteral("player.infoDownloaded")),
                formatters.formatDate(toLocalDateTime(image.createdAt))),
    };
    // This label stays as it is in every language.
    if (carousel())
        rows.append(infoRow(QStringLiteral("Image"),
                            QString::number(m_current + 1) + QStringLiteral(" of ") + QString::number(count())));
    return rows;
}

void ImageViewerState::showInFolder(int index)
{
    if (index >= 0 && index < count())
        detach(revealImage(m_images[index]), this);
}

// Takes the download by value, because the coroutine may go on after the viewer and its list are
// gone.
QCoro::Task<> ImageViewerState::revealImage(DownloadEntity image)
{
    const Lifetime life(this);
    // Held locally so the port survives the wait even if the viewer does not.
    const std::shared_ptr<DesktopFiles> desktop = m_services.desktop;
    const QString path = imagePath(image);
    // When the file itself is missing there is nothing to select, so its folder is opened instead.
    auto launching = QFileInfo(path).isFile() ? desktop->reveal(path) : desktop->open(image.savePath);
    const DesktopLaunchResult result = co_await std::move(launching);
    // The file manager's exit code 1 still showed the place.
    if (result.ok || result.exitCode == 1)
        co_return;
    // The error output is preferred. The exit code is used only when that is blank: blank output
    // with code 2 gives "Process exited with code 2".
    const QString message = result.errorOutput.trimmed().isEmpty() && result.exitCode
                                ? QStringLiteral("Process exited with code ") + QString::number(*result.exitCode)
                                : result.errorOutput.trimmed();
    // Logged before the Lifetime test, so the failure is recorded even if the viewer has closed;
    // only the toast needs the viewer's services.
    appLogger().error(QStringLiteral("Image viewer could not show the file location"),
                      LogError(QStringLiteral("file-manager ") + image.savePath + QStringLiteral(": ") + message));
    if (life)
        m_services.window->showError(AppLocalizations::tr(QStringLiteral("downloads.failedToOpenLocation"), {},
                                                  {{QStringLiteral("error"), message}}));
}

void ImageViewerState::close()
{
    if (m_hideTimer)
        m_hideTimer->cancel();
    // The viewer does not delete itself; whoever listens to this signal takes it down.
    Q_EMIT closeRequested();
}

} // namespace korvel
