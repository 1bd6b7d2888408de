#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/playback_state/domain/playback_surface.h"
#include "features/shell/domain/player_completion_edge_gate.h"
#include "features/shell/presentation/overlay_playback_ports.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace korvel {

// One floating player: its player, its download and the media key (the
// download id as text).
struct OverlayPlayback {
    std::shared_ptr<HostPlayer> player;
    DownloadEntity download;
    QString mediaKey;
};

// Stores where `player` stands as the download's resume point when its
// duration is known; a disposed player has none to give.
void saveOverlayResumePoint(OverlayPlayQueue& queue, qint64 downloadId, HostPlayer& player);

// Puts the play queue back after an advance to `advancedId` could not play.
void rollBackPlaybackQueue(OverlayPlayQueue& queue, qint64 advancedId, std::optional<qint64> previousId);

// Hosts one floating player (the audio mini player or the floating video):
// follows its completions to advance the play queue, rolls the queue back
// when the next item cannot play, and closes the overlay cleanly.
class OverlayPlaybackHost final : public QObject {
    Q_OBJECT
public:
    // `kind` names the overlay in its log lines: "video" or "audio".
    OverlayPlaybackHost(QString kind, std::shared_ptr<OverlayPlayQueue> queue, std::shared_ptr<OverlaySurface> surface,
                        QObject* parent = nullptr);

    // The overlay's current state (none when closed); a new player is bound again.
    void setState(std::optional<OverlayPlayback> state);
    const std::optional<OverlayPlayback>& state() const { return m_state; }
    bool advancing() const { return m_advancing; }

    QCoro::Task<> handleCompleted(OverlayPlayback completed);
    // Resume point, pause, state cleared and unmounted, then the player disposed.
    QCoro::Task<bool> close();

private:
    void bind();
    void saveResumePoint(const OverlayPlayback& overlay);

    QString m_kind;
    std::shared_ptr<OverlayPlayQueue> m_queue;
    std::shared_ptr<OverlaySurface> m_surface;
    std::optional<OverlayPlayback> m_state;
    PlayerCompletionEdgeGate m_gate;
    QMetaObject::Connection m_completion;
    QMetaObject::Connection m_streamError;
    bool m_advancing = false;
};

} // namespace korvel
