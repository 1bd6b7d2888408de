#include "features/player/presentation/mpv_video_item.h"

#include <QQuickWindow>
#include <QSGImageNode>

namespace korvel {

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

MpvVideoItem::~MpvVideoItem() = default;

void MpvVideoItem::setPlayer(MpvPlayer* player)
{
    if (player == m_player)
        return;
    disconnect(m_frameReady);
    disconnect(m_disposal);
    m_player = player;
    m_frames = 0;
    m_frame = QImage();
    m_seenFrame = 0;
    if (player) {
        m_frameReady = connect(player, &MpvPlayer::frameReady, this, &QQuickItem::update);
        // A disposed player draws nothing more.
        m_disposal = connect(player, &MpvPlayer::aboutToDispose, this, [this] {
            m_frame = QImage();
            update();
        });
    }
    Q_EMIT playerChanged();
    Q_EMIT framesRenderedChanged();
    update();
}

// Runs while the main thread waits for the scene graph's sync, so the player
// is never disposed mid-frame.
QSGNode* MpvVideoItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    const QSize size = (boundingRect().size() * window()->effectiveDevicePixelRatio()).toSize();
    bool changed = false;
    if (m_player && !m_player->disposed() && !size.isEmpty()) {
        changed = m_player->renderFrame(m_frame, m_seenFrame, size);
        if (changed) {
            ++m_frames;
            QMetaObject::invokeMethod(this, &MpvVideoItem::framesRenderedChanged, Qt::QueuedConnection);
        }
    }
    if (m_frame.isNull() || !m_player || m_player->disposed()) {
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
