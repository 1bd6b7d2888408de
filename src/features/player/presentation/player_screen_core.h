#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/player/presentation/player_screen_services.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class MediaPlayer;

// What the full-window audio and video screens share: the player they own,
// resume points on opening, watch progress while it plays, the end of the
// file and the queue. Every player command goes through one guarded call,
// so nothing reaches a disposed player, and every step after a wait stops
// once the screen is closed.
class PlayerScreenCore : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        DownloadEntity download;
        // A live player to take over, unregistered from its former name.
        std::shared_ptr<MediaPlayer> existingPlayer;
        std::optional<qint64> initialPositionMs;
        // Fresh: play once open. Take-over: end up playing (true) or paused.
        bool autoPlay = true;
    };

    const DownloadEntity& download() const { return m_inputs.download; }
    MediaPlayer* player() const { return m_player.get(); }
    bool disposed() const { return m_disposal.ended(); }
    bool playing() const;

protected:
    // `kind` names the screen in its log lines: "Audio" or "Video".
    PlayerScreenCore(Inputs inputs, PlayerScreenServices services, QString kind, QObject* parent);

    // A fresh start: opens the file paused, goes to the resume point, then plays.
    QCoro::Task<> loadFile();
    // Opens, resumes and plays; stops quietly once the screen is gone.
    QCoro::Task<> openAndStart(QString file);
    // The file is open at its resume point, before it plays.
    virtual void opened() {}
    // What the screen says when its file is missing.
    virtual QString fileNotFoundKey() const { return QStringLiteral("player.fileNotFound"); }
    // The file cannot be played: the screen shows why.
    virtual void failLoad(const QString& message) = 0;
    QCoro::Task<> applyInitialResumePosition();
    QCoro::Task<> seekToSavedProgress();
    QCoro::Task<> seekToResumePosition(std::optional<qint64> targetMs, QString source);
    // A taken-over player: to the hand-over's position, then playing or paused.
    QCoro::Task<> prepareExistingPlayerHandoff();
    QCoro::Task<> resumeHandedOverPlayer();
    // Once the window has drawn the screen, it claims the expanded surface;
    // false when the screen went meanwhile.
    QCoro::Task<bool> claimSurfaceAfterFirstFrame();
    QCoro::Task<> saveWatchProgress();
    QCoro::Task<> onPlaybackCompleted();
    // Runs a player command unless the screen or its player is gone.
    QCoro::Task<> guarded(std::function<QCoro::Task<>(MediaPlayer&)> command);
    void run(std::function<QCoro::Task<>(MediaPlayer&)> command);
    // Follows the player's position and buffering into the shared values.
    void subscribe();
    void startLifecycleTracking();
    void stopLifecycleTracking();
    virtual void syncProviders();
    // The queue moved on to this download.
    virtual void navigateToQueueItem(const DownloadEntity& item) = 0;
    // The shared position moved to `positionMs`.
    virtual void positionMoved(qint64 positionMs) { Q_UNUSED(positionMs); }
    qint64 readPosition() const;
    qint64 readDuration() const;
    // As last published to the shared values.
    qint64 positionMs() const { return m_screen.playback.position->state().count(); }
    qint64 durationMs() const { return m_screen.playback.duration->state().count(); }
    bool live() const { return !disposed() && !m_closed; }
    QString path() const;
    QString mediaKey() const { return QString::number(m_inputs.download.id); }

    Inputs m_inputs;
    PlayerScreenServices m_screen;
    QString m_kind;
    std::shared_ptr<MediaPlayer> m_player;
    std::unique_ptr<TimerSource::Handle> m_progressTimer;
    QMetaObject::Connection m_completion;
    std::optional<qint64> m_lastPublishedMs;
    bool m_completionHandled = false;
    // Ends when the screen is disposed; a coroutine that stops there follows
    // it through a Lifetime, which also ends with the screen.
    LifetimeScope m_disposal;
    // The screen has left the view tree (its route popped or replaced).
    bool m_closed = false;

private:
    void onPosition();
};

} // namespace korvel
