/*
 * Declares the adapters through which the overlay hosts and the picture-in-picture host reach the
 * desktop's playback without depending on its concrete classes. The play queue adapter serves the
 * overlay players, the surface adapter takes down one of the two floating views, and the remaining
 * three give picture-in-picture its floating video, its players and the main window. Playback
 * objects are watched through QPointer, while services and settings are shared, so an adapter can
 * outlive the host it points to.
 */
#pragma once

#include "core/platform/timer_source.h"
#include "features/player/presentation/player_host_ports.h"
#include "features/shell/presentation/desktop_pip_host_ports.h"
#include "features/shell/presentation/overlay_playback_ports.h"

#include <QPointer>
#include <memory>

namespace korvel {

class DesktopPlayback;
class FloatingVideoHost;
class MediaPlayer;
class OverlayPlaybackHost;
class PlaybackQueueNotifier;
class WatchProgressService;

// The desktop's play queue and watch progress, routed to the playback's
// active overlay.
class DesktopPlayQueue final : public OverlayPlayQueue {
public:
    DesktopPlayQueue(std::shared_ptr<PlaybackQueueNotifier> queue, std::shared_ptr<WatchProgressService> progress,
                     QPointer<DesktopPlayback> routing);

    void markPlaybackEnded(qint64 downloadId) override;
    std::optional<DownloadEntity> next() override;
    std::optional<qint64> currentId() const override;
    QList<qint64> queuedIds() const override;
    void restoreIndex(int index) override;
    // Ends as `unavailable` if the routing object is already destroyed.
    QCoro::Task<PlaybackSurfaceRouteOutcome> routeToActiveOverlay(DownloadEntity download) override;
    void saveResumePoint(qint64 downloadId, qint64 positionMs, qint64 durationMs) override;

private:
    std::shared_ptr<PlaybackQueueNotifier> m_queue;
    std::shared_ptr<WatchProgressService> m_progress;
    // Watched, not owned: an adapter held by one of DesktopPlayback's own parts must not keep it
    // alive.
    QPointer<DesktopPlayback> m_routing;
};

// The floating video's or the audio mini player's view in the host.
class FloatingOverlaySurface final : public OverlaySurface {
public:
    // Picks both the host state that clear() empties and the naming function disposePlayer() uses.
    enum class Overlay { video, audio };

    FloatingOverlaySurface(QPointer<FloatingVideoHost> host, Overlay overlay, std::shared_ptr<PlayerHostWindow> window);

    void clear() override;
    QCoro::Task<> waitForUnmount() override;
    void disposePlayer(const QString& mediaKey) override;

private:
    QPointer<FloatingVideoHost> m_host;
    Overlay m_overlay;
    std::shared_ptr<PlayerHostWindow> m_window;
};

// The floating video of the host, closed through its overlay's host.
class FloatingPipVideo final : public PipFloatingVideo {
public:
    FloatingPipVideo(QPointer<FloatingVideoHost> host, QPointer<OverlayPlaybackHost> overlay);

    std::optional<MiniVideoPlayerState> state() const override;
    void setState(std::optional<MiniVideoPlayerState> state) override;
    void claimSurface(PlaybackSurfaceKind kind, const QString& mediaKey) override;
    void releaseSurface(PlaybackSurfaceKind kind, const QString& mediaKey) override;
    // Goes to m_overlay, not m_host, so the overlay's host runs the closing; every other member
    // here uses m_host.
    QCoro::Task<> close(MiniVideoPlayerState state) override;
    QCoro::Task<> openPlayerScreen(MiniVideoPlayerState state, bool playing) override;

private:
    QPointer<FloatingVideoHost> m_host;
    QPointer<OverlayPlaybackHost> m_overlay;
};

// Players made with the hardware decode setting and kept in the host's registry.
class FloatingPipPlayers final : public PipPlayers {
public:
    FloatingPipPlayers(QPointer<FloatingVideoHost> host, std::shared_ptr<PlayerFactory> players,
                       std::shared_ptr<PlayerSettings> settings);

    std::shared_ptr<PipPlayer> create() override;
    bool hardwareDecodeEnabled() const override;
    void registerPlayer(const QString& name, std::shared_ptr<PipPlayer> player) override;
    void unregisterPlayer(const QString& name) override;
    void disposePlayer(const QString& name) override;
    // Disposes a player by reference, for one that need not be registered under a name.
    void dispose(PipPlayer& player) override;

private:
    // Holds the registry side; creating players and reading the setting do not need it and still
    // work once the host is gone.
    QPointer<FloatingVideoHost> m_host;
    std::shared_ptr<PlayerFactory> m_players;
    std::shared_ptr<PlayerSettings> m_settings;
};

// The main window as the start-up shows it and draws its frames.
class DesktopPipMainWindow final : public PipMainWindow {
public:
    DesktopPipMainWindow(std::shared_ptr<PlayerHostWindow> window, std::shared_ptr<TimerSource> timers);

    QCoro::Task<> show() override;
    QCoro::Task<> endOfFrame() override;
    QCoro::Task<> wait(std::chrono::milliseconds delay) override;

private:
    std::shared_ptr<PlayerHostWindow> m_window;
    // Supplies the delays for wait(), so they follow the injected timer source.
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace korvel
