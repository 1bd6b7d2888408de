#pragma once

#include "core/network/state_cell.h"
#include "core/platform/timer_source.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/playback_state/domain/playback_surface.h"
#include "features/playback_state/domain/shared_playback_values.h"
#include "features/player/presentation/player_host_ports.h"
#include "features/player/presentation/quick_edit_state.h"
#include "features/player/presentation/video_subtitle_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QWindow>
#include <memory>

namespace korvel {

class DesktopFiles;
class PreviewFrameExtractor;
class VideoScreenshotter;
class VideoTrimmer;

class DesktopPipHost;
class DisplaySleepInhibitor;
class PlayerWindowPolicy;
class DesktopPipWindowService;
class FloatingVideoHost;
class MiniPlayerPositions;
class MediaPlayer;
class OverlayPlaybackHost;
class PlaybackQueueNotifier;
class PlaybackSurfaceCoordinator;
class PlaybackSurfaceSessionNotifier;
class PlayerManager;
class WatchProgressService;

// The main window's players put together: the floating video, the audio
// mini player, the full player and the picture-in-picture window with the shell's host side
// between them, the play queue they advance and the resume points they keep.
class DesktopPlayback final : public QObject {
    Q_OBJECT
public:
    // Every part is required but the brand name.
    struct Options {
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<PlayerFactory> players;
        // The hardware decode and background audio settings.
        std::shared_ptr<PlayerSettings> settings;
        // The main window: its frames, its bounds on screen and its toasts.
        std::shared_ptr<PlayerHostWindow> window;
        // A right panel showing a download's detail, which follows the
        // download the floating players move on to.
        std::shared_ptr<PlaybackFollower> follower;
        std::shared_ptr<PlaybackQueueNotifier> queue;
        std::shared_ptr<WatchProgressService> progress;
        std::shared_ptr<MiniPlayerPositions> positions;
        // The live players and who owns the current media.
        std::shared_ptr<PlayerManager> registry;
        std::shared_ptr<PlaybackSurfaceSessionNotifier> session;
        // The floating video's and the audio mini player's shared states.
        std::shared_ptr<StateCell<std::optional<MiniVideoPlayerState>>> videoState;
        std::shared_ptr<StateCell<std::optional<MiniPlayerState>>> audioState;
        // What plays now, as every surface shares it.
        SharedPlaybackValues playback;
        // How often the playing floating players store their resume points.
        std::chrono::milliseconds resumeInterval = std::chrono::seconds(5);
        // The display kept awake while a video plays.
        std::shared_ptr<DisplaySleepInhibitor> displaySleep;
        // The full-window video player's screenshots; the brand's display
        // name (the running brand's when empty) names their folder.
        std::shared_ptr<VideoScreenshotter> playerScreenshots;
        QString brandName;
        // The full-window video player's subtitles and remembered preferences.
        VideoSubtitleServices videoSubtitles;
        std::shared_ptr<PreviewFrameExtractor> playerFfmpeg;
        // The full-window video player's trim export.
        std::shared_ptr<VideoTrimmer> playerTrim;
        // The full-window video player's quick edits and their export.
        QuickEditServices quickEdit;
        // Whether the main window fills the screen (isFullscreenProvider).
        std::shared_ptr<StateCell<bool>> fullscreen;
        // The file manager, for the image viewer and the trimmed clips.
        std::shared_ptr<DesktopFiles> desktop;
    };

    // Throws std::invalid_argument naming the first part of `options` left out.
    explicit DesktopPlayback(Options options, QObject* parent = nullptr);
    ~DesktopPlayback() override;

    FloatingVideoHost* floatingVideo() const { return m_floating.get(); }
    DesktopPipWindowService* pipWindow() const { return m_window.get(); }
    DesktopPipHost* pipHost() const { return m_host.get(); }
    OverlayPlaybackHost* videoOverlay() const { return m_overlay.get(); }
    OverlayPlaybackHost* audioOverlay() const { return m_audioOverlay.get(); }
    PlayerWindowPolicy* windowPolicy() const { return m_windowPolicy.get(); }
    // The main window whose focus the players follow.
    void watchWindow(QWindow* window);

    // Plays the download on the overlay that owns playback; unavailable, with
    // nothing touched, when none does.
    QCoro::Task<PlaybackSurfaceRouteOutcome> routeToActiveOverlay(DownloadEntity download, bool restartIfSame = false);
    // A tap on a row: the overlay that owns playback takes the download;
    // with none, a video opens in the floating video and a song in the audio
    // mini player, where each was left. Of taps that come while a file
    // opens, only the last one shows.
    QCoro::Task<PlaybackSurfaceRouteOutcome> playOnOverlay(DownloadEntity download);
    // The full-window player for a finished download: the audio screen for a
    // song, the video player for anything else it can play.
    void openPlayerScreen(const DownloadEntity& download);
    // A play from a list: the overlay player that owns playback takes it,
    // else the full-window screen opens.
    void play(const DownloadEntity& download);
    QCoro::Task<> playTask(DownloadEntity download);
    // The picture-in-picture shortcut: over the full video screen, the
    // screen's own button; elsewhere the floating video's entry or the end
    // of the window's session.
    QCoro::Task<> togglePip();
    // Before other content comes forward: a running session hands playback back.
    QCoro::Task<> endPipSession();
    // The quit flush's step: the window's last position, volume and speed
    // go to the floating video's player, paused, and its resume point is stored.
    QCoro::Task<> closePipForQuit();
    // The system suspends: the window closes into the host paused, the
    // floating video closes with its resume point, every video player pauses.
    QCoro::Task<> quiesceVideoSurfaces();

private:
    void followFloatingVideo();
    QCoro::Task<> quiesceSteps();

    Options m_options;
    std::unique_ptr<FloatingVideoHost> m_floating;
    std::shared_ptr<DesktopPipWindowService> m_window;
    std::unique_ptr<PlaybackSurfaceCoordinator> m_coordinator;
    std::unique_ptr<OverlayPlaybackHost> m_overlay;
    std::unique_ptr<OverlayPlaybackHost> m_audioOverlay;
    std::unique_ptr<DesktopPipHost> m_host;
    std::unique_ptr<PlayerWindowPolicy> m_windowPolicy;
    std::optional<qint64> m_shownDownload;
    quint64 m_freshOpens = 0;
    std::optional<QString> m_shownKey;
    std::optional<QString> m_shownAudioKey;
};

} // namespace korvel
