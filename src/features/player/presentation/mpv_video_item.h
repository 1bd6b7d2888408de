#pragma once

#include "features/player/data/mpv_player.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <atomic>

namespace korvel {

// The player as views see it: its progress, its playing flag and togglePause.
struct MpvPlayerForeign {
    Q_GADGET
    QML_FOREIGN(korvel::MpvPlayer)
    QML_NAMED_ELEMENT(MpvPlayer)
    QML_UNCREATABLE("Made by the playback hosts")
};

// Draws a player's frames, rendered by libmpv's render API at the item's size
// into an image the scene graph shows, so the item draws on every scene
// graph backend, the software one of headless runs included.
class MpvVideoItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(korvel::MpvPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)
    // Frames drawn so far; a new player starts from 0.
    Q_PROPERTY(int framesRendered READ framesRendered NOTIFY framesRenderedChanged)
public:
    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    MpvPlayer* player() const { return m_player; }
    void setPlayer(MpvPlayer* player);
    int framesRendered() const { return m_frames.load(); }

Q_SIGNALS:
    void playerChanged();
    void framesRenderedChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    QPointer<MpvPlayer> m_player;
    QMetaObject::Connection m_frameReady;
    QMetaObject::Connection m_disposal;
    QImage m_frame;
    quint64 m_seenFrame = 0;
    std::atomic<int> m_frames = 0;
};

} // namespace korvel
