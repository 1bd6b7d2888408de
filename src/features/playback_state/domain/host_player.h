#pragma once

#include "features/playback_state/domain/player_safety.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace korvel {

// A player as the floating players' hosts drive it; the player feature's
// libmpv player implements it.
class HostPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> play() = 0;
    // Throws once the player has been disposed.
    virtual qint64 positionMs() const = 0;
    virtual qint64 durationMs() const = 0;

Q_SIGNALS:
    // The player's stream of "completed" flags.
    void completedChanged(bool completed);
    // Its stream of "playing" flags.
    void playingChanged(bool playing);
    void completionStreamFailed(const QString& error);
};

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
    // Frees the native player; every later call fails as a disposed player's.
    virtual void dispose() = 0;
};

// Seeks until the player's position lies within 800 ms of the target, at most
// three times, waiting `settle` after each seek; true at once for 0.
QCoro::Task<bool> settleDesktopPipSeek(std::shared_ptr<PipPlayer> player, qint64 targetMs,
                                       std::function<QCoro::Task<>(std::chrono::milliseconds)> wait);

// Selects the remembered tracks in a freshly opened file: a URI track or "no"
// as remembered, automatic where the file has no track of that id.
QCoro::Task<> selectDesktopPipTracks(std::shared_ptr<PipPlayer> player, PipTrack audio, PipTrack subtitle);

} // namespace korvel
