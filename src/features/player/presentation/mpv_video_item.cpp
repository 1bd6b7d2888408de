#include "features/player/presentation/mpv_video_item.h"

#include "features/player/data/mpv_player.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <mpv/render.h>

namespace korvel {

namespace {

void frameReady(void* item)
{
    // libmpv's thread: the item repaints on its own thread.
    QMetaObject::invokeMethod(static_cast<QQuickItem*>(item), "update", Qt::QueuedConnection);
}

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

MpvVideoItem::~MpvVideoItem() { freeContext(); }

void MpvVideoItem::setPlayer(MpvPlayer* player)
{
    if (player == m_player)
        return;
    freeContext();
    disconnect(m_disposal);
    m_player = player;
    m_frames = 0;
    m_frame = QImage();
    // The render context goes before the player's libmpv does.
    if (player)
        m_disposal = connect(player, &MpvPlayer::aboutToDispose, this, &MpvVideoItem::freeContext, Qt::DirectConnection);
    Q_EMIT playerChanged();
    Q_EMIT framesRenderedChanged();
    update();
}

void MpvVideoItem::freeContext()
{
    if (!m_context)
        return;
    mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
    mpv_render_context_free(std::exchange(m_context, nullptr));
}

bool MpvVideoItem::renderFrame(const QSize& size)
{
    QImage image(size, QImage::Format_RGBX8888);
    int dimensions[2] = {size.width(), size.height()};
    size_t stride = size_t(image.bytesPerLine());
    char format[] = "rgb0";
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, dimensions},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_render(m_context, params) < 0)
        return false;
    m_frame = std::move(image);
    return true;
}

// Runs while the main thread waits for the scene graph's sync, so the render
// context is never freed mid-frame.
QSGNode* MpvVideoItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    const QSize size = (boundingRect().size() * window()->effectiveDevicePixelRatio()).toSize();
    if (!m_context && m_player && m_player->handle()) {
        char api[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api}, {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&m_context, m_player->handle(), params) >= 0)
            mpv_render_context_set_update_callback(m_context, &frameReady, this);
        else
            m_context = nullptr;
    }
    if (!m_context || size.isEmpty()) {
        delete old;
        return nullptr;
    }
    const bool newFrame = (mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME) != 0;
    bool changed = false;
    if (newFrame || m_frame.size() != size) {
        changed = renderFrame(size);
        if (changed) {
            ++m_frames;
            QMetaObject::invokeMethod(this, &MpvVideoItem::framesRenderedChanged, Qt::QueuedConnection);
        }
    }
    if (m_frame.isNull()) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<QSGImageNode*>(old);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        changed = true;
    }
    if (changed)
        node->setTexture(window()->createTextureFromImage(m_frame));
    node->setRect(boundingRect());
    node->setFiltering(QSGTexture::Linear);
    return node;
}

} // namespace korvel
