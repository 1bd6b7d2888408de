/*
 * Draws a player's video frames in the Qt Quick scene and tells the renderer how large to draw
 * them. A published frame schedules an update, and the following sync takes the newest frame in
 * updatePaintNode and turns it into a texture, with the frame's serial deciding whether a new one
 * is needed. Sizes travel the other way: bindOutput picks the target, and layOut passes the item's
 * size and pixel ratio to the adaptive output. Changing the player or the sizing flag has to go
 * through bindOutput so that the target and the size connection follow.
 */
#include "features/player/presentation/mpv_video_item.h"

#include "features/player/domain/video_frame_source.h"
#include "features/player/presentation/adaptive_video_output.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QtQuick/qsgtexture_platform.h>

namespace korvel {

namespace {

// The player's controller as the adaptive output drives it.
class ControllerSize final : public VideoOutputTarget {
public:
    explicit ControllerSize(VideoFrameSource* renderer)
        : m_renderer(renderer)
    {
    }
    void setOutputSize(QSize size) override { m_renderer->setOutputSize(size); }
    void useAutomaticSize() override { m_renderer->setOutputSize(QSize()); }

private:
    // Borrowed, not owned; the item clears the output's target when the player announces its
    // disposal.
    VideoFrameSource* m_renderer;
};

// A node that owns the texture it shows: a wrapper of the controller's
// OpenGL texture or an uploaded image.
QSGTexture* textureOf(QQuickWindow* window, const VideoFrame& frame)
{
    // The wrapper does not take over the OpenGL texture itself, so deleting it leaves the
    // controller's texture in place. A frame with neither texture nor image gives null.
    if (frame.texture)
        return QNativeInterface::QSGOpenGLTexture::fromNative(frame.texture, window, frame.size);
    return frame.image.isNull() ? nullptr : window->createTextureFromImage(frame.image);
}

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickItem(parent)
    , m_output(std::make_unique<AdaptiveVideoOutput>(std::make_shared<QtTimerSource>()))
{
    setFlag(ItemHasContents);
}

MpvVideoItem::~MpvVideoItem() = default;

void MpvVideoItem::setPlayer(MediaPlayer* player)
{
    if (player == m_player)
        return;
    // Without these disconnects the old player would go on requesting repaints, and its disposal
    // would clear the player that replaced it.
    disconnect(m_frameReady);
    disconnect(m_disposal);
    m_player = player;
    m_frames = 0;
    // Another player's serials may repeat the old ones, so the remembered serial is dropped along
    // with the player.
    m_shownSerial = 0;
    if (player && player->videoController()) {
        // The controller works on a thread of its own, while update() has to run on the GUI
        // thread, hence the queued connection.
        m_frameReady =
            connect(player->videoController(), &VideoFrameSource::frameReady, this, &QQuickItem::update, Qt::QueuedConnection);
        // A disposed player draws nothing more.
        m_disposal = connect(player, &MediaPlayer::aboutToDispose, this, [this] {
            m_output->setTarget(nullptr);
            m_player = nullptr;
            update();
        });
    }
    bindOutput();
    Q_EMIT playerChanged();
    Q_EMIT framesRenderedChanged();
    update();
}

void MpvVideoItem::setSizesOutput(bool sizes)
{
    if (sizes == m_sizesOutput)
        return;
    m_sizesOutput = sizes;
    bindOutput();
    Q_EMIT sizesOutputChanged();
}

QString MpvVideoItem::renderPath() const
{
    return m_player && m_player->videoController() ? renderPathName(m_player->videoController()->path()) : QString();
}

void MpvVideoItem::bindOutput()
{
    disconnect(m_videoSize);
    // An item that does not size the output gets no target, which leaves the size of a shared
    // controller to the item that does.
    VideoFrameSource* renderer = m_sizesOutput && m_player ? m_player->videoController() : nullptr;
    m_target = renderer ? std::make_unique<ControllerSize>(renderer) : nullptr;
    m_output->setTarget(m_target.get());
    if (renderer) {
        // The current size is handed over first because the signal reports later changes only.
        m_output->setSourceSize(m_player->videoSize());
        m_videoSize = connect(m_player, &MediaPlayer::videoSizeChanged, this,
                              [this](QSize size) { m_output->setSourceSize(size); });
        layOut();
    }
}

void MpvVideoItem::layOut()
{
    if (!m_target)
        return;
    const QSizeF size = boundingRect().size();
    // An item with no area passes no size. Outside a window the ratio counts as 1, and itemChange
    // lays out again once a scene is entered.
    m_output->layout(size.isEmpty() ? std::nullopt : std::optional(size),
                     window() ? window()->effectiveDevicePixelRatio() : 1.0);
}

void MpvVideoItem::geometryChange(const QRectF& next, const QRectF& previous)
{
    QQuickItem::geometryChange(next, previous);
    layOut();
}

void MpvVideoItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // Moving to a screen of another pixel ratio leaves the item's geometry unchanged, so
    // geometryChange would not notice it.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        layOut();
}

// Forgetting the serial makes the next sync build a texture again even if no newer frame has come.
void MpvVideoItem::releaseResources() { m_shownSerial = 0; }

// Runs while the main thread waits for the scene graph's sync: it only takes
// the newest frame the controller's thread has published.
QSGNode* MpvVideoItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    VideoFrameSource* renderer = m_player && !m_player->disposed() ? m_player->videoController() : nullptr;
    const VideoFrame frame = renderer ? renderer->latestFrame() : VideoFrame();
    // Serial 0 means there is no frame. The old node is deleted here because returning null does
    // not free it.
    if (!frame.serial) {
        delete old;
        m_shownSerial = 0;
        return nullptr;
    }
    auto* node = static_cast<QSGImageNode*>(old);
    if (!node) {
        node = window()->createImageNode();
        // Owning the texture lets the node delete the previous one when the next frame replaces
        // it; otherwise each frame would leak one.
        node->setOwnsTexture(true);
        m_shownSerial = 0;
    }
    if (frame.serial != m_shownSerial) {
        // If no texture can be made, the serial stays as it was, so the next sync tries again and
        // the previous picture remains.
        if (QSGTexture* texture = textureOf(window(), frame)) {
            node->setTexture(texture);
            m_shownSerial = frame.serial;
            ++m_frames;
            // This may be the render thread, so the signal is queued to the item's own thread; the
            // counter is atomic for the same reason.
            QMetaObject::invokeMethod(this, &MpvVideoItem::framesRenderedChanged, Qt::QueuedConnection);
        }
    }
    // Reached when a new node's first texture failed: there is nothing to draw yet.
    if (!node->texture()) {
        delete node;
        return nullptr;
    }
    // The picture keeps its shape, letterboxed into the item.
    const QSizeF picture = QSizeF(frame.size).scaled(boundingRect().size(), Qt::KeepAspectRatio);
    // The space left over is split evenly: a 1920×1080 frame in a 400×400 item becomes 400×225
    // with its corner at (0, 87.5).
    const QPointF corner((width() - picture.width()) / 2, (height() - picture.height()) / 2);
    node->setRect(QRectF(corner, picture));
    node->setFiltering(QSGTexture::Linear);
    return node;
}

} // namespace korvel
