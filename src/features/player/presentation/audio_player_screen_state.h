#pragma once

#include "core/platform/timer_source.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/player/presentation/audio_player_rules.h"
#include "features/player/presentation/player_screen_services.h"
#include "features/playback_state/playback_surface.h"
#include "features/playback_state/shared_playback_values.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace korvel {

class MpvPlayer;
class PlaybackQueueNotifier;
class WatchProgressService;

// What the full-window audio player needs beyond what every full-window
// screen has: the audio mini player it hands its player to.
struct AudioPlayerScreenServices : PlayerScreenServices {
    // The audio mini player shows this player.
    std::function<void(MiniPlayerState state)> showMiniPlayer;
};

// The full-window player of one finished audio download, over a player of
// its own or one a floating player handed it. Every player command goes
// through one guarded call, so nothing reaches a disposed player, and every
// step after a wait stops once the screen is closed.
class AudioPlayerScreenState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the floating players' host")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString metaLine READ metaLine CONSTANT)
    Q_PROPERTY(QString artwork READ artwork CONSTANT)
    Q_PROPERTY(QString fallbackArtwork READ fallbackArtwork CONSTANT)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
    // The file's path once it is open and ready.
    Q_PROPERTY(QString currentMedia READ currentMedia NOTIFY currentMediaChanged)
    // Milliseconds, as numbers the views can do arithmetic on.
    Q_PROPERTY(double position READ position NOTIFY progressChanged)
    Q_PROPERTY(double duration READ duration NOTIFY progressChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    // Empty at the normal speed.
    Q_PROPERTY(QString speedBadge READ speedBadge NOTIFY speedChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY queueChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY queueChanged)
    Q_PROPERTY(bool queueNotEmpty READ queueNotEmpty NOTIFY queueChanged)
    Q_PROPERTY(bool shuffleEnabled READ shuffleEnabled NOTIFY queueChanged)
    // 0 off, 1 all, 2 one.
    Q_PROPERTY(int repeatMode READ repeatMode NOTIFY queueChanged)
    // Each chapter as {title, start (s), startText}.
    Q_PROPERTY(QVariantList chapters READ chapters CONSTANT)
    // The chapter playing, -1 before the first or without chapters.
    Q_PROPERTY(int currentChapter READ currentChapter NOTIFY progressChanged)
    // The whole screen's opacity; it fades out only when the mini player takes over.
    Q_PROPERTY(double fade READ fade NOTIFY fadeChanged)
public:
    struct Inputs {
        DownloadEntity download;
        // A live player to take over, unregistered from its former name.
        std::shared_ptr<MpvPlayer> existingPlayer;
        std::optional<qint64> initialPositionMs;
        // Fresh: play once open. Take-over: end up playing (true) or paused.
        bool autoPlay = true;
    };

    AudioPlayerScreenState(Inputs inputs, AudioPlayerScreenServices services, QObject* parent = nullptr);
    ~AudioPlayerScreenState() override;

    // Registers the player and opens the file or takes the player over.
    void start();
    // The screen leaves the view: the player moves to the mini player's name
    // when handed off, else it goes and the surface is freed after a frame.
    void teardown();

    const DownloadEntity& download() const { return m_inputs.download; }
    MpvPlayer* player() const { return m_player.get(); }
    bool disposed() const { return m_disposed; }
    bool handedToMiniPlayer() const { return m_handedToMiniPlayer; }
    QString title() const;
    QString metaLine() const;
    QString artwork() const;
    QString fallbackArtwork() const;
    QString loadError() const { return m_loadError.value_or(QString()); }
    QString currentMedia() const { return m_services.playback.currentMedia->state().value_or(QString()); }
    double position() const { return double(positionMs()); }
    double duration() const { return double(durationMs()); }
    bool buffering() const { return m_services.playback.buffering->state(); }
    bool playing() const;
    double volume() const { return m_services.playback.volume->state(); }
    double speed() const { return m_services.playback.speed->state(); }
    QString speedBadge() const;
    bool hasPrevious() const;
    bool hasNext() const;
    bool queueNotEmpty() const;
    bool shuffleEnabled() const;
    int repeatMode() const;
    QVariantList chapters() const;
    int currentChapter() const;
    double fade() const;

    Q_INVOKABLE korvel::AudioPlayerViewportMetrics viewportMetrics(double availableHeight, double availableWidth) const
    {
        return AudioPlayerViewportMetrics::resolve(availableHeight, availableWidth);
    }
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void seek(double positionMs);
    // While the timeline drags: the nearest keyframe, newest target first.
    Q_INVOKABLE void scrub(double positionMs);
    Q_INVOKABLE void seekForward();
    Q_INVOKABLE void seekBackward();
    Q_INVOKABLE void changeVolume(double volume);
    Q_INVOKABLE void changeSpeed(double speed);
    Q_INVOKABLE void cycleSpeed();
    Q_INVOKABLE void seekToChapter(double startSeconds);
    Q_INVOKABLE void seekToNextChapter();
    Q_INVOKABLE void seekToPreviousChapter();
    Q_INVOKABLE void skipNext();
    Q_INVOKABLE void skipPrevious();
    Q_INVOKABLE void toggleShuffle();
    Q_INVOKABLE void cycleRepeatMode();
    Q_INVOKABLE void openMiniPlayer();
    Q_INVOKABLE void close();
    // A key pressed on the screen; the view lets every key travel on.
    Q_INVOKABLE void handleKey(int key, const QString& text, int modifiers, bool autoRepeat);

    QCoro::Task<> openMiniPlayerTask();

Q_SIGNALS:
    void loadErrorChanged();
    void currentMediaChanged();
    void progressChanged();
    void bufferingChanged();
    void playingChanged();
    void volumeChanged();
    void speedChanged();
    void queueChanged();
    void fadeChanged();

private:
    QCoro::Task<> loadAudio();
    QCoro::Task<> applyInitialResumePosition();
    QCoro::Task<> seekToResumePosition(std::optional<qint64> targetMs, QString reason);
    QCoro::Task<> prepareExistingPlayerHandoff();
    QCoro::Task<> afterFirstFrame(bool takeOver);
    QCoro::Task<> saveWatchProgress();
    QCoro::Task<> onPlaybackCompleted();
    QCoro::Task<> skip(bool forward);
    // Runs a player command unless the screen or its player is gone.
    QCoro::Task<> guarded(std::function<QCoro::Task<>(MpvPlayer&)> command);
    void run(std::function<QCoro::Task<>(MpvPlayer&)> command);
    void navigateToQueueItem(const DownloadEntity& item);
    void failLoad(const QString& message);
    void syncProviders();
    void subscribe();
    void startLifecycleTracking();
    void stopLifecycleTracking();
    void onPosition();
    qint64 readPosition() const;
    qint64 readDuration() const;
    // As last published to the shared values.
    qint64 positionMs() const { return m_services.playback.position->state().count(); }
    qint64 durationMs() const { return m_services.playback.duration->state().count(); }
    PlayerHandoffResult handoffResult() const;
    bool live() const { return !m_disposed && !m_closed; }
    QString path() const;
    QString playerName() const;
    QString mediaKey() const { return QString::number(m_inputs.download.id); }

    Inputs m_inputs;
    AudioPlayerScreenServices m_services;
    std::shared_ptr<MpvPlayer> m_player;
    std::unique_ptr<QVariantAnimation> m_fade;
    std::unique_ptr<TimerSource::Handle> m_progressTimer;
    QMetaObject::Connection m_completion;
    std::optional<QString> m_loadError;
    std::optional<qint64> m_lastPublishedMs;
    bool m_handedToMiniPlayer = false;
    bool m_openingMiniPlayer = false;
    bool m_completionHandled = false;
    bool m_disposed = false;
    // The screen has left the view tree (its route popped or replaced).
    bool m_closed = false;
};

} // namespace korvel
