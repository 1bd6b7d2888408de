#pragma once

#include "features/shell/presentation/overlay_playback_host.h"

#include <QMap>
#include <QStringList>
#include <stdexcept>

namespace korvel {

// A track as a player selects it: its id ("auto", "no" or the player's own)
// and whether it was loaded from a URI.
struct PipTrack {
    QString id = QStringLiteral("auto");
    bool isUri = false;
    bool operator==(const PipTrack&) const = default;
};

// What picture-in-picture asks of a player beyond the overlay host's needs.
class PipPlayer : public HostPlayer {
    Q_OBJECT
public:
    using HostPlayer::HostPlayer;
    virtual bool playing() const = 0;
    virtual double volume() const = 0;
    virtual double rate() const = 0;
    virtual QCoro::Task<> setVolume(double volume) = 0;
    virtual QCoro::Task<> setRate(double rate) = 0;
    virtual QCoro::Task<> seek(qint64 positionMs) = 0;
    virtual QCoro::Task<> open(QString path) = 0;
    // Both throw once the player has been disposed.
    virtual PipTrack audioTrack() const = 0;
    virtual PipTrack subtitleTrack() const = 0;
    virtual QStringList audioTrackIds() const = 0;
    virtual QStringList subtitleTrackIds() const = 0;
    virtual QCoro::Task<> selectAudioTrack(PipTrack track) = 0;
    virtual QCoro::Task<> selectSubtitleTrack(PipTrack track) = 0;
};

// Seeks until the player's position lies within 800 ms of the target, at most
// three times, waiting `settle` after each seek; true at once for 0.
QCoro::Task<bool> settleDesktopPipSeek(std::shared_ptr<PipPlayer> player, qint64 targetMs,
                                       std::function<QCoro::Task<>(std::chrono::milliseconds)> wait);

// What the picture-in-picture window is started with.
struct DesktopPipLaunchRequest {
    QString sessionId;
    QString sourcePath;
    QString fileName;
    qint64 positionMs = 0;
    bool playing = false;
    double volume = 100;
    double rate = 1;
    bool hardwareDecode = false;
    PipTrack audioTrack;
    PipTrack subtitleTrack;
    // The window's texts in the host's language: backToApp, openPlayer, close, openFailed.
    QMap<QString, QString> labels;
};

// The labels every launch request carries.
QMap<QString, QString> desktopPipLabels();

// The window's playback as it reports it.
struct DesktopPipPlaybackState {
    QString sessionId;
    qint64 positionMs = 0;
    bool playing = false;
    double volume = 100;
    double rate = 1;
    qint64 durationMs = 0;
    bool completed = false;
};

enum class DesktopPipExitAction { restoreOverlay, openPlayer, close };

// The end of a session: the window's last playback and where it goes next.
struct DesktopPipEvent {
    DesktopPipPlaybackState state;
    DesktopPipExitAction action = DesktopPipExitAction::close;
};

// The host asked the window to end while it was still starting.
class DesktopPipStartupCancelledException final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The picture-in-picture window, a child window with its own player.
class DesktopPipWindow {
public:
    virtual ~DesktopPipWindow() = default;
    // True in every phase but idle.
    virtual bool isActive() const = 0;
    virtual QString createSessionId() = 0;
    // Completes once the window reported ready; throws on failure.
    virtual QCoro::Task<> open(DesktopPipLaunchRequest request) = 0;
    // Cancels a start, or asks the window to hand playback back.
    virtual QCoro::Task<> requestTerminal() = 0;
    virtual void completeTerminal(const QString& sessionId) = 0;
};

// The floating video: its player, its download and the session it is bound to.
struct MiniVideoPlayerState {
    std::shared_ptr<PipPlayer> player;
    DownloadEntity download;
    QString mediaKey;
    qint64 startPositionMs = 0;
    std::optional<QString> pipSessionId;
};

enum class PlaybackSurfaceKind { miniPlayer, pictureInPicture, expanded };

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
    static QCoro::Task<> selectReturnTracks(std::shared_ptr<PipPlayer> player, PipTrack audio, PipTrack subtitle);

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
