#pragma once

#include "features/player/domain/media_player.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <memory>

namespace korvel {

class AdaptiveVideoOutput;
class VideoOutputTarget;

// The player as views see it: its progress, its playing flag and togglePause.
struct MpvPlayerForeign {
    Q_GADGET
    QML_FOREIGN(korvel::MediaPlayer)
    QML_NAMED_ELEMENT(MpvPlayer)
    QML_UNCREATABLE("Made by the playback hosts")
};

// Shows the newest frame of a player's video controller, which renders on
// a thread of its own: the scene graph's sync only takes that frame, so the
// GUI thread never waits for libmpv. Several items can show one player;
// only the one of the surface that owns it (sizesOutput) sets the size the
// controller renders at, matched to what is shown.
class MpvVideoItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(korvel::MediaPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool sizesOutput READ sizesOutput WRITE setSizesOutput NOTIFY sizesOutputChanged)
    // Frames shown so far; a new player starts from 0.
    Q_PROPERTY(int framesRendered READ framesRendered NOTIFY framesRenderedChanged)
    // "opengl" or "software": how the player's frames reach this item.
    Q_PROPERTY(QString renderPath READ renderPath NOTIFY playerChanged)
public:
    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    MediaPlayer* player() const { return m_player; }
    void setPlayer(MediaPlayer* player);
    bool sizesOutput() const { return m_sizesOutput; }
    void setSizesOutput(bool sizes);
    int framesRendered() const { return m_frames.load(); }
    QString renderPath() const;

Q_SIGNALS:
    void playerChanged();
    void sizesOutputChanged();
    void framesRenderedChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& next, const QRectF& previous) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void releaseResources() override;

private:
    void bindOutput();
    void layOut();

    QPointer<MediaPlayer> m_player;
    QMetaObject::Connection m_frameReady;
    QMetaObject::Connection m_disposal;
    QMetaObject::Connection m_videoSize;
    bool m_sizesOutput = false;
    std::unique_ptr<AdaptiveVideoOutput> m_output;
    std::unique_ptr<VideoOutputTarget> m_target;
    quint64 m_shownSerial = 0;
    std::atomic<int> m_frames = 0;
};

} // namespace korvel
