#pragma once

#include "core/platform/timer_source.h"
#include "features/player/presentation/player_chapter_values.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/player/presentation/audio_player_rules.h"
#include "features/player/presentation/mini_video_surface.h"
#include "features/player/presentation/player_screen_core.h"
#include "features/playback_state/domain/playback_surface.h"
#include "features/playback_state/domain/shared_playback_values.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace korvel {

class MediaPlayer;
class PlaybackQueueNotifier;
class WatchProgressService;

// What the full-window audio player needs beyond what every full-window
// screen has: the audio mini player it hands its player to.
struct AudioPlayerScreenServices : PlayerScreenServices {
    // The audio mini player it hands its player to; required.
    std::shared_ptr<MiniAudioSurface> miniAudio;
};

// The full-window player of one finished audio download, over a player of
// its own or one a floating player handed it.
class AudioPlayerScreenState final : public PlayerScreenCore {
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
    // A PlayerChapter each.
    Q_PROPERTY(QList<korvel::PlayerChapter> chapters READ chapters CONSTANT)
    // The chapter playing, -1 before the first or without chapters.
    Q_PROPERTY(int currentChapter READ currentChapter NOTIFY progressChanged)
    // The whole screen's opacity; it fades out only when the mini player takes over.
    Q_PROPERTY(double fade READ fade NOTIFY fadeChanged)
public:
    AudioPlayerScreenState(Inputs inputs, AudioPlayerScreenServices services, QObject* parent = nullptr);
    ~AudioPlayerScreenState() override;

    // Registers the player and opens the file or takes the player over.
    void start();
    // The screen leaves the view: the player moves to the mini player's name
    // when handed off, else it goes and the surface is freed after a frame.
    void teardown();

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
    double volume() const { return m_services.playback.volume->state(); }
    double speed() const { return m_services.playback.speed->state(); }
    QString speedBadge() const;
    bool hasPrevious() const;
    bool hasNext() const;
    bool queueNotEmpty() const;
    bool shuffleEnabled() const;
    int repeatMode() const;
    QList<PlayerChapter> chapters() const;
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
    QCoro::Task<> afterFirstFrame(bool takeOver);
    QCoro::Task<> skip(bool forward);
    void navigateToQueueItem(const DownloadEntity& item) override;
    void failLoad(const QString& message) override;
    PlayerHandoffResult handoffResult() const;
    QString playerName() const;

    AudioPlayerScreenServices m_services;
    std::unique_ptr<QVariantAnimation> m_fade;
    std::optional<QString> m_loadError;
    bool m_handedToMiniPlayer = false;
    bool m_openingMiniPlayer = false;
};

} // namespace korvel
