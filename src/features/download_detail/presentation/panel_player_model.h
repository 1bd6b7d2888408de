#pragma once

#include "core/platform/timer_source.h"
#include "core/utils/async/lifetime.h"
#include "features/download_detail/presentation/panel_handoff_ports.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/playback_state/domain/playback_surface.h"
#include "features/playback_state/presentation/playback_surface_session.h"
#include "features/playback_state/domain/player_prefs_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class FrameScheduler;
class PanelPlayerSource;
class PanelTabsModel;
class PipPlayer;
class PlaybackQueueNotifier;
class PlayerManager;
class WatchProgressService;

// The player of a finished download inside the right panel. It owns the
// one playback surface while it plays there: it claims the surface after
// the panel's first frame, lets its player go when another surface claims
// the media, takes the surface back once it is free, and hands its live
// player to the floating video or the full-window player. Its start-up runs
// in stages, each with a time limit, and retries once 180 ms after a time-out.
class PanelPlayerModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the detail host for one finished download")
    Q_PROPERTY(View view READ view NOTIFY viewChanged)
    Q_PROPERTY(bool isVideo READ isVideo CONSTANT)
    Q_PROPERTY(bool isAudio READ isAudio CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    // The file for the image view, as a URL; empty for a name outside its folder.
    Q_PROPERTY(QString fileUrl READ fileUrl CONSTANT)
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl CONSTANT)
    Q_PROPERTY(QString fallbackThumbnailUrl READ fallbackThumbnailUrl CONSTANT)
    // The player the video view draws; null without one.
    Q_PROPERTY(QObject* player READ playerObject NOTIFY viewChanged)
    // Which surface holds the media while another one does: "miniPlayer",
    // "pictureInPicture" or "expanded".
    Q_PROPERTY(QString ownerKind READ ownerKind NOTIFY viewChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    // Milliseconds, moved in steps of at least 100 ms.
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY speedChanged)
    Q_PROPERTY(bool panelVisible READ panelVisible WRITE setPanelVisible NOTIFY panelVisibleChanged)
    // The queue, tracks and chapters under the player; null without them.
    Q_PROPERTY(korvel::PanelTabsModel* tabs READ tabs CONSTANT)

public:
    enum class View { Skeleton, Player, Error, OtherOwner, Unsupported, Image, ImageMissing };
    Q_ENUM(View)

    // Every part is required: a missing one fails the construction, naming it.
    struct Deps {
        std::shared_ptr<PanelPlayerSource> players;
        std::shared_ptr<PlayerManager> registry;
        std::shared_ptr<PlaybackSurfaceSessionNotifier> session;
        std::shared_ptr<PlayerPrefsService> prefs;
        std::shared_ptr<WatchProgressService> progress;
        std::shared_ptr<PlaybackQueueNotifier> queue;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<FrameScheduler> frames;
        std::shared_ptr<NextDownloadShower> next;
        std::shared_ptr<MiniPlayerPresence> miniPlayerPresence;
        std::shared_ptr<MiniPlayerOpener> miniPlayerOpener;
        std::shared_ptr<FullPlayerOpener> fullPlayer;
        std::shared_ptr<DesktopFileOpener> desktop;
    };

    struct Start {
        bool panelVisible = true;
        bool autoPlay = false;
    };

    // Stage limits and the pause before the one automatic retry.
    static constexpr std::chrono::milliseconds retryDelay{180};
    static constexpr std::chrono::seconds progressInterval{5};

    // The parts as given, once each is there; throws naming the first missing one.
    static Deps required(Deps deps);

    PanelPlayerModel(Deps deps, DownloadEntity download, Start start, QObject* parent = nullptr);
    ~PanelPlayerModel() override;

    View view() const;
    bool isVideo() const { return m_isVideo; }
    bool isAudio() const { return m_isAudio; }
    QString fileName() const { return m_download.filename; }
    QString fileUrl() const;
    QString thumbnailUrl() const { return m_download.preferredThumbnail().value_or(QString()); }
    QString fallbackThumbnailUrl() const { return m_download.thumbnail.value_or(QString()); }
    QObject* playerObject() const;
    PipPlayer* player() const { return m_player.get(); }
    const std::shared_ptr<PipPlayer>& sharedPlayer() const { return m_player; }
    PanelTabsModel* tabs() const { return m_tabs; }
    // Given once, before a view reads the model.
    void setTabs(PanelTabsModel* tabs) { m_tabs = tabs; }
    QString ownerKind() const;
    bool playing() const { return m_playing; }
    double position() const { return double(m_positionMs); }
    double duration() const { return double(m_durationMs); }
    double volume() const { return m_volume; }
    double speed() const { return m_speed; }
    QString speedLabel() const;
    bool panelVisible() const { return m_panelVisible; }
    void setPanelVisible(bool visible);
    QString playerId() const;
    const std::optional<QString>& startupError() const { return m_startupError; }

    // "01:05", or "01:02:05" from one hour.
    Q_INVOKABLE QString formatTime(double milliseconds) const;
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void seek(double positionMs);
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setSpeed(double speed);
    Q_INVOKABLE void toggleMute();
    // A key pressed on the player area; true when it was handled.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat);
    // The error card's retry.
    Q_INVOKABLE void retry();
    // The header's mini-player button, for a video.
    Q_INVOKABLE void moveToMiniPlayer();
    // The header's fullscreen button (video) or the controls' (audio).
    Q_INVOKABLE void expandFullscreen();
    // The error card's fullscreen action and the unsupported card's reveal.
    Q_INVOKABLE void openFullPlayerForFile();
    Q_INVOKABLE void revealFile();
    Q_INVOKABLE void openImage();
    // Another download (or the same one again) was shown with autoplay.
    Q_INVOKABLE void requestAutoPlay();

    QCoro::Task<> initializePlayer(bool autoplay, std::optional<qint64> resumeMs, int attempt = 0);
    QCoro::Task<> setVolumeTask(double volume);
    QCoro::Task<> setSpeedTask(double speed);

Q_SIGNALS:
    void viewChanged();
    void playingChanged();
    void positionChanged();
    void durationChanged();
    void volumeChanged();
    void speedChanged();
    void panelVisibleChanged();

private:
    bool live() const { return !m_disposal.ended(); }
    bool ownsSurface() const;
    bool otherOwner() const;
    void scheduleInitialClaim();
    void claimForControlledStart();
    void onSessionChanged();
    void suspendPlayer();
    void requestPlayback();
    void onVisibilityChanged();
    void wire();
    void unwire();
    void syncSnapshot(std::optional<bool> playingOverride = std::nullopt);
    void setPosition(qint64 positionMs);
    void setPlayingShown(bool playing);
    void setDurationShown(qint64 durationMs);
    void setSettled(bool settled);
    void savePosition();
    void dropPlayer(bool dispose);
    QCoro::Task<> seekToResume(std::shared_ptr<PipPlayer> player, qint64 targetMs);
    std::optional<qint64> savedResumePosition() const;
    QCoro::Task<> savePrefs();
    QCoro::Task<> onCompleted();
    void handBack(std::optional<PlayerHandoffResult> result, qint64 positionMs);
    // Runs a player command, dropping a disposed player's refusal.
    void safe(std::function<QCoro::Task<>(PipPlayer&)> command);

    Deps m_deps;
    DownloadEntity m_download;
    std::optional<QString> m_path;
    bool m_isVideo = false;
    bool m_isAudio = false;
    bool m_isImage = false;
    bool m_panelVisible = true;
    bool m_autoPlay = false;
    std::shared_ptr<PipPlayer> m_player;
    PlaybackSurfaceSession m_lastSession;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    bool m_playing = false;
    double m_volume = 1.0;
    double m_speed = 1.0;
    double m_volumeBeforeMute = 1.0;
    // Ends as the model goes; its coroutines and frame callbacks stop there.
    LifetimeScope m_disposal;
    std::optional<QString> m_startupError;
    bool m_handlingCompletion = false;
    bool m_completionSeen = false;
    bool m_suspended = false;
    bool m_startupSettled = false;
    bool m_initializing = false;
    bool m_playWhenVisible = false;
    bool m_reclaimScheduled = false;
    bool m_claimingPanel = false;
    std::vector<QMetaObject::Connection> m_wiring;
    std::unique_ptr<TimerSource::Handle> m_progressTimer;
    // Stores the watch position every 5 s while it plays.
    std::unique_ptr<TimerSource::Handle> m_saveTimer;
    QMetaObject::Connection m_sessionWatch;
    QPointer<PanelTabsModel> m_tabs;
};

} // namespace korvel
