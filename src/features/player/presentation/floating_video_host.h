#pragma once

#include "core/network/state_cell.h"
#include "features/player/domain/media_player.h"
#include "features/playback_state/domain/playback_surface.h"
#include "features/playback_state/domain/shared_playback_values.h"

#include "features/player/presentation/audio_player_screen_state.h"
#include "features/player/presentation/image_viewer_state.h"
#include "features/player/presentation/player_host_ports.h"
#include "features/player/presentation/quick_edit_state.h"
#include "features/player/presentation/video_player_screen_state.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace korvel {

class DesktopFiles;
class MiniPlayerPositions;
class PlaybackQueueNotifier;
class PlaybackSurfaceSessionNotifier;
class PlayerManager;
class WatchProgressService;

// What the floating players' buttons and hand-overs lead to around their host.
class FloatingPlayerControls {
public:
    virtual ~FloatingPlayerControls() = default;
    // Whether the picture-in-picture window keeps the surface (finishing
    // counts when asked).
    virtual bool pipBlocksSurface(bool includeFinishing) const = 0;
    // The floating video's picture-in-picture button.
    virtual void enterPictureInPicture(MiniVideoPlayerState state) = 0;
    // The close buttons: resume point, pause, overlay gone, player disposed.
    virtual void close() = 0;
    virtual void closeAudio() = 0;
    // Stores where a download was left when the other floating player takes over.
    virtual void saveResumePoint(const DownloadEntity& download, PipPlayer& player) = 0;
};

// The floating video, the audio mini player and the full player screen of
// the main window: which player each shows. Each claims the playback
// surface session itself and registers its player in the registry. The picture-in-picture host reads and
// replaces the floating video's state through it. One floating player plays
// at a time: opening one puts the other away.
class FloatingVideoHost final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the start-up")
    Q_PROPERTY(korvel::MediaPlayer* player READ player NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    // Drawn only while it owns the surface and no picture-in-picture window holds it.
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(korvel::MediaPlayer* fullPlayer READ fullPlayer NOTIFY changed)
    Q_PROPERTY(QString fullPlayerFileName READ fullPlayerFileName NOTIFY changed)
    Q_PROPERTY(korvel::MediaPlayer* audioPlayer READ audioPlayer NOTIFY changed)
    Q_PROPERTY(QString audioFileName READ audioFileName NOTIFY changed)
    // The artwork, then the download's own thumbnail address when that fails.
    Q_PROPERTY(QString audioThumbnail READ audioThumbnail NOTIFY changed)
    Q_PROPERTY(QString audioFallbackThumbnail READ audioFallbackThumbnail NOTIFY changed)
    // Drawn only while it owns the surface.
    Q_PROPERTY(bool audioShown READ audioShown NOTIFY changed)
    // The full-window audio player while it is open.
    Q_PROPERTY(korvel::AudioPlayerScreenState* audioScreen READ audioScreen NOTIFY changed)
    // The full-window video player while it is open.
    Q_PROPERTY(korvel::VideoPlayerScreenState* videoScreen READ videoScreen NOTIFY changed)
    // The full-window image viewer while it is open.
    Q_PROPERTY(korvel::ImageViewerState* imageViewer READ imageViewer NOTIFY changed)
    // The full-window video player's quick-edit panel.
    Q_PROPERTY(korvel::QuickEditState* quickEdit READ quickEdit CONSTANT)
public:
    // Every part is required; the constructor throws std::invalid_argument
    // naming the first one left out.
    struct Services {
        // The players it opens, made with the hardware decode setting as it stands.
        std::shared_ptr<PlayerFactory> players;
        std::shared_ptr<PlayerSettings> settings;
        // Where the floating players' buttons and hand-overs lead.
        std::shared_ptr<FloatingPlayerControls> controls;
        // The full-window video player's way into the picture-in-picture window.
        std::shared_ptr<PipWindowStarter> pip;
        // Its frames and its toasts.
        std::shared_ptr<PlayerHostWindow> window;
        // Where the floating players were last dropped.
        std::shared_ptr<MiniPlayerPositions> positions;
        // What the full-window audio player keeps and steps through.
        std::shared_ptr<WatchProgressService> progress;
        std::shared_ptr<PlaybackQueueNotifier> queue;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<PlayerManager> registry;
        std::shared_ptr<PlaybackSurfaceSessionNotifier> session;
        // The floating video's and the audio mini player's states, shared with
        // every other surface.
        std::shared_ptr<StateCell<std::optional<MiniVideoPlayerState>>> videoState;
        std::shared_ptr<StateCell<std::optional<MiniPlayerState>>> audioState;
        // What plays now, taken over from each player the host starts.
        SharedPlaybackValues playback;
        // How often a playing floating player stores its resume point, so
        // that a crash or a kill loses no more of it than that.
        std::chrono::milliseconds resumeInterval = std::chrono::seconds(5);
        // The full-window video player's screenshots, and the brand name
        // their folder carries.
        std::shared_ptr<VideoScreenshotter> playerScreenshots;
        QString brandName;
        // The file manager, for the image viewer and the trimmed clips.
        std::shared_ptr<DesktopFiles> desktop;
        VideoSubtitleServices videoSubtitles;
        std::shared_ptr<PreviewFrameExtractor> playerFfmpeg;
        std::shared_ptr<VideoTrimmer> playerTrim;
        QuickEditServices quickEdit;
        // Whether the main window fills the screen, shared with every surface.
        std::shared_ptr<StateCell<bool>> fullscreen = std::make_shared<StateCell<bool>>(false);
    };

    explicit FloatingVideoHost(Services services, QObject* parent = nullptr);
    ~FloatingVideoHost() override;

    // Opens the download's file and plays it in the floating video from
    // `startMs`; false, with nothing shown, when `stillWanted` no longer holds
    // once the file is open. Throws when the file cannot be played.
    QCoro::Task<bool> play(DownloadEntity download, qint64 startMs = 0, std::function<bool()> stillWanted = {});
    // The same for the audio mini player.
    QCoro::Task<bool> playAudio(DownloadEntity download, qint64 startMs = 0, std::function<bool()> stillWanted = {});

    const std::optional<MiniVideoPlayerState>& state() const { return m_services.videoState->state(); }
    // A player that leaves the state stays registered until it is disposed.
    void setState(std::optional<MiniVideoPlayerState> state);
    const std::optional<MiniPlayerState>& audioState() const { return m_services.audioState->state(); }
    void setAudioState(std::optional<MiniPlayerState> state);
    void claimSurface(PlaybackSurfaceKind kind, const QString& mediaKey);
    // A switch of the floating players commits: the surface and both states
    // change together, so the views see one change.
    void publishSwitch(PlaybackSurfaceKind kind, const QString& mediaKey, std::optional<MiniVideoPlayerState> video,
                       std::optional<MiniPlayerState> audio);
    const SharedPlaybackValues& playback() const { return m_services.playback; }
    void releaseSurface(PlaybackSurfaceKind kind, const QString& mediaKey);
    // Frees the surface once the frame under way has been drawn; nothing
    // while the host goes.
    void releaseSurfaceAfterNextFrame(PlaybackSurfaceKind kind, const QString& mediaKey);
    std::optional<std::pair<PlaybackSurfaceKind, QString>> surface() const;

    void registerPlayer(const QString& name, std::shared_ptr<PipPlayer> player);
    void unregisterPlayer(const QString& name);
    void disposePlayer(const QString& name);
    std::shared_ptr<PipPlayer> registeredPlayer(const QString& name) const;
    // A new player with the hardware decode setting applied.
    std::shared_ptr<MediaPlayer> createPlayer();

    // The full player screen takes the player over.
    QCoro::Task<> openFullPlayer(MiniVideoPlayerState state, bool playing);
    // The full player screen opens the download's file and plays it.
    QCoro::Task<> openFullPlayerFor(DownloadEntity download);
    // The full-window audio player opens in place of any open one.
    void openAudioScreen(AudioPlayerScreenState::Inputs inputs);
    // It closes: its player moves on or goes (see AudioPlayerScreenState::teardown).
    void closeAudioScreen();
    AudioPlayerScreenState* audioScreen() const { return m_audioScreen; }
    // The full-window video player opens in place of any open one.
    void openVideoScreen(VideoPlayerScreenState::Inputs inputs);
    // It closes: its player goes and the surface is freed after a frame.
    void closeVideoScreen();
    VideoPlayerScreenState* videoScreen() const { return m_videoScreen; }
    // The image viewer opens in place of any open one, on `download` among
    // `carousel` when that is given.
    void openImageViewer(DownloadEntity download, QList<DownloadEntity> carousel = {});
    void closeImageViewer();
    ImageViewerState* imageViewer() const { return m_imageViewer; }
    QuickEditState* quickEdit() const { return m_quickEdit; }
    // The main window the video player fills the screen with.
    void setWindow(QWindow* window);
    QWindow* window() const { return m_window; }
    // Every live video player stops where it is; the audio mini player plays on.
    QCoro::Task<> pauseVideoPlayers();
    PlayerManager& registry() const { return *m_services.registry; }

    MediaPlayer* player() const;
    QString fileName() const { return state() ? state()->download.filename : QString(); }
    bool shown() const;
    MediaPlayer* fullPlayer() const;
    QString fullPlayerFileName() const { return m_videoScreen ? m_videoScreen->download().filename : QString(); }
    MediaPlayer* audioPlayer() const;
    QString audioFileName() const { return audioState() ? audioState()->download.filename : QString(); }
    QString audioThumbnail() const { return audioState() ? audioState()->thumbnail.value_or(QString()) : QString(); }
    QString audioFallbackThumbnail() const;
    bool audioShown() const;

    Q_INVOKABLE void enterPictureInPicture();
    Q_INVOKABLE void close();
    Q_INVOKABLE void closeFullPlayer();
    Q_INVOKABLE void closeAudio();
    // The audio mini player's expand: the full-window audio player takes its
    // player over where it stands, playing if it played.
    Q_INVOKABLE void expandAudio();
    // The floating video's expand: the full-window video player takes its
    // player over where it is, playing or paused as it was.
    Q_INVOKABLE void expandVideo();
    // The audio mini player's timeline and its 10-second skips.
    Q_INVOKABLE void seekAudio(qint64 positionMs);
    // While the timeline drags: the nearest keyframe.
    Q_INVOKABLE void scrubAudio(qint64 positionMs);
    Q_INVOKABLE void skipAudio(qint64 stepMs);
    // The place the floating players were last dropped, kept inside a window
    // of that size; undefined when none was kept.
    Q_INVOKABLE QVariant savedMiniPlayerOffset(qreal windowWidth, qreal windowHeight) const;
    Q_INVOKABLE void saveMiniPlayerOffset(QPointF offset);
    // The floating video's kept width, between 240 and 640; undefined when
    // none was kept. Its height is kept beside it as 9/16 of the width.
    Q_INVOKABLE QVariant savedMiniVideoWidth() const;
    Q_INVOKABLE void saveMiniVideoWidth(qreal width);
    // The rules of its size: the width shown in a window that wide, and the
    // width after the grip moved `growth` px away from the anchored corner.
    Q_INVOKABLE qreal miniVideoWidth(qreal storedWidth, qreal windowWidth) const;
    Q_INVOKABLE qreal miniVideoResizedWidth(qreal width, qreal growth) const;
    // The picture-in-picture window's phase moved: whether the video is drawn may change.
    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    // A replaced player goes once the new one has been drawn, unless its name
    // holds another player by then.
    QCoro::Task<> disposeReplacedAfterFrame(QString name, std::shared_ptr<PipPlayer> replaced);
    // A fresh player with the download's file open at `startMs`, paused; none
    // (the player let go) when `stillWanted` no longer holds by then.
    QCoro::Task<std::shared_ptr<MediaPlayer>> openFresh(DownloadEntity download, qint64 startMs,
                                                      std::function<bool()> stillWanted);
    // The player a switch leaves: its resume point is kept and it goes after the next frame.
    void retire(const QString& name, const DownloadEntity& download, std::shared_ptr<PipPlayer> player);
    void putAudioAway();
    AudioPlayerScreenServices audioScreenServices();
    VideoPlayerScreenServices videoScreenServices();
    // What both full-window screens take from the host alike.
    void bindScreenServices(PlayerScreenServices& services);
    QCoro::Task<> releaseSurfaceAfterFrame(PlaybackSurfaceKind kind, QString mediaKey);
    // Stores where each floating player that plays stands.
    void saveWhilePlaying();

    Services m_services;
    std::unique_ptr<TimerSource::Handle> m_resumeTimer;
    // Children deleted later: a screen can close itself from inside its own handlers.
    QPointer<AudioPlayerScreenState> m_audioScreen;
    QPointer<VideoPlayerScreenState> m_videoScreen;
    QPointer<ImageViewerState> m_imageViewer;
    QuickEditState* m_quickEdit = nullptr;
    QPointer<QWindow> m_window;
    // Set while a change of surface waits for the state that goes with it.
    bool m_holdChanged = false;
    // Set while the host goes: nothing is put off to a later frame then.
    bool m_destroying = false;
};

} // namespace korvel
