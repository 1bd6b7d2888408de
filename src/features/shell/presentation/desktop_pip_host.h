#pragma once

#include "features/playback_state/desktop_pip_protocol.h"
#include "features/playback_state/playback_surface.h"
#include "features/shell/presentation/overlay_playback_host.h"

namespace korvel {

// What the host reaches in the shell and the playback layer; each is set by
// whoever builds the host.
struct DesktopPipHostServices {
    std::function<std::optional<MiniVideoPlayerState>()> floatingVideo;
    std::function<void(std::optional<MiniVideoPlayerState>)> setFloatingVideo;
    std::function<void(PlaybackSurfaceKind, const QString& mediaKey)> claimSurface;
    std::function<void(PlaybackSurfaceKind, const QString& mediaKey)> releaseSurface;
    // A new player with the hardware decode setting applied.
    std::function<std::shared_ptr<PipPlayer>()> createPlayer;
    std::function<void(const QString& name, std::shared_ptr<PipPlayer>)> registerPlayer;
    // Takes the player out of the registry without disposing it.
    std::function<void(const QString& name)> unregisterPlayer;
    std::function<void(const QString& name)> disposePlayer;
    std::function<void(PipPlayer& player)> dispose;
    std::function<QCoro::Task<>()> showMainWindow;
    std::function<QCoro::Task<>()> endOfFrame;
    std::function<QCoro::Task<>(std::chrono::milliseconds)> wait;
    std::function<bool()> hardwareDecodeEnabled;
    // The floating video's own close: resume point, pause, overlay closed, player disposed.
    std::function<QCoro::Task<>(MiniVideoPlayerState state)> closeMiniVideoPlayer;
    // The full player screen, which takes the player over.
    std::function<QCoro::Task<>(MiniVideoPlayerState state, bool playing)> openPlayerScreen;
    // The play queue and the surface's routing.
    OverlayPlaybackServices queue;
};

// The main window's side of picture-in-picture: the floating video moves into
// the window, the window's completions advance the play queue, and at the
// end playback comes back into the floating video or the full player, or stops.
class DesktopPipHost final : public QObject {
    Q_OBJECT
public:
    DesktopPipHost(std::shared_ptr<DesktopPipWindow> window, DesktopPipHostServices services,
                   QObject* parent = nullptr);

    bool entering() const { return m_entering; }

    // The picture-in-picture shortcut: enters from the floating video, or ends a running session.
    QCoro::Task<> togglePip();
    QCoro::Task<> beginEntry(MiniVideoPlayerState state);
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
    QCoro::Task<> restoreOverlay(MiniVideoPlayerState bound, DesktopPipPlaybackState state);
    QCoro::Task<> openPlayer(MiniVideoPlayerState bound, DesktopPipPlaybackState state);
    QCoro::Task<> prepareMainWindow();
    QCoro::Task<> discardFailedReturn(std::optional<MiniVideoPlayerState> seen, QString sessionId);
    std::optional<MiniVideoPlayerState> floatingVideo() const;
    void setFloatingVideo(std::optional<MiniVideoPlayerState> state);
    void claim(PlaybackSurfaceKind kind, const QString& mediaKey);

    std::shared_ptr<DesktopPipWindow> m_window;
    DesktopPipHostServices m_services;
    bool m_entering = false;
    std::optional<QString> m_lastSessionId;
    PlayerCompletionEdgeGate m_gate;
    bool m_advancing = false;
};

} // namespace korvel
