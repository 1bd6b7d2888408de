#pragma once

#include "features/playback_state/domain/desktop_pip_protocol.h"
#include "features/playback_state/domain/playback_surface.h"
#include "features/shell/domain/player_completion_edge_gate.h"
#include "features/shell/presentation/desktop_pip_host_ports.h"
#include "features/shell/presentation/overlay_playback_ports.h"

#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

// The main window's side of picture-in-picture: the floating video moves into
// the window, the window's completions advance the play queue, and at the
// end playback comes back into the floating video or the full player, or stops.
class DesktopPipHost final : public QObject {
    Q_OBJECT
public:
    DesktopPipHost(std::shared_ptr<DesktopPipWindow> window, std::shared_ptr<PipFloatingVideo> video,
                   std::shared_ptr<PipPlayers> players, std::shared_ptr<PipMainWindow> mainWindow,
                   std::shared_ptr<OverlayPlayQueue> queue, QObject* parent = nullptr);

    bool entering() const { return m_entering; }

    // The picture-in-picture shortcut: enters from the floating video, or ends a running session.
    QCoro::Task<> togglePip();
    QCoro::Task<> beginEntry(MiniVideoPlayerState state);
    // The surface claimed for the window, the player paused, the window opened.
    QCoro::Task<> openWindow(MiniVideoPlayerState state, DesktopPipLaunchRequest request);
    DesktopPipLaunchRequest createRequest(const MiniVideoPlayerState& state) const;
    // Every state message of the current session.
    void handleState(const DesktopPipPlaybackState& state);
    QCoro::Task<> advanceQueue(DesktopPipPlaybackState state);
    // Once per session, after the window has gone.
    QCoro::Task<> handleEvent(DesktopPipEvent event);
    // The player at the window's position and speed, paused; throws when the seek does not settle.
    QCoro::Task<> applyStatePaused(std::shared_ptr<PipPlayer> player, DesktopPipPlaybackState state);

private:
    QCoro::Task<MiniVideoPlayerState> materialize(MiniVideoPlayerState bound, DesktopPipPlaybackState state);
    // Opens the fresh player on the download with the retained tracks, at the
    // window's place and paused, and registers it; throws when a step fails.
    QCoro::Task<> openFresh(std::shared_ptr<PipPlayer> fresh, MiniVideoPlayerState bound, PipTrack audio,
                            PipTrack subtitle, DesktopPipPlaybackState state);
    QCoro::Task<> restoreOverlay(MiniVideoPlayerState bound, DesktopPipPlaybackState state);
    QCoro::Task<> openPlayer(MiniVideoPlayerState bound, DesktopPipPlaybackState state);
    // Both ways back from the window first show the main window and draw a
    // frame, then build the player there; nothing when the host went meanwhile.
    QCoro::Task<std::optional<MiniVideoPlayerState>> materializeInShownWindow(MiniVideoPlayerState bound,
                                                                              DesktopPipPlaybackState state);
    QCoro::Task<> discardFailedReturn(std::optional<MiniVideoPlayerState> seen, QString sessionId);

    std::shared_ptr<DesktopPipWindow> m_window;
    std::shared_ptr<PipFloatingVideo> m_video;
    std::shared_ptr<PipPlayers> m_players;
    std::shared_ptr<PipMainWindow> m_mainWindow;
    std::shared_ptr<OverlayPlayQueue> m_queue;
    bool m_entering = false;
    std::optional<QString> m_lastSessionId;
    PlayerCompletionEdgeGate m_gate;
    bool m_advancing = false;
};

} // namespace korvel
