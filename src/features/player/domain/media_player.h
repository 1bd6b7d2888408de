#pragma once

#include "features/playback_state/domain/hardware_decode.h"
#include "features/playback_state/domain/host_player.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSize>
#include <QString>
#include <optional>

namespace korvel {

class VideoFrameSource;

// A player as the player's screens drive it and its views read it: its
// cached progress, its flags and its named properties beyond what
// picture-in-picture asks, and its decoding switch. The libmpv player
// implements it.
class MediaPlayer : public PipPlayer, public HwdecTarget {
    Q_OBJECT
    Q_PROPERTY(qint64 position READ cachedPositionMs NOTIFY progressChanged)
    Q_PROPERTY(qint64 duration READ cachedDurationMs NOTIFY progressChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playbackChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    // The picture's size as displayed, empty before a file shows one.
    Q_PROPERTY(QSize videoSize READ videoSize NOTIFY videoSizeChanged)
    // The text subtitle line showing now; empty between lines.
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)
public:
    using PipPlayer::PipPlayer;

    virtual bool disposed() const = 0;
    // Where its frames come from; none once disposed.
    virtual VideoFrameSource* videoController() const = 0;
    // A property of the player as text; none when it has none.
    virtual std::optional<QString> property(const char* name) const = 0;
    // Sets a property without blocking; answers the player's status.
    virtual QCoro::Task<int> setPropertyAsync(QByteArray name, QByteArray value) = 0;
    // To the nearest keyframe, fast: while a slider drags.
    virtual void seekKeyframe(qint64 positionMs) = 0;

    // The last progress the player reported, read without asking it.
    virtual qint64 cachedPositionMs() const = 0;
    virtual qint64 cachedDurationMs() const = 0;
    virtual bool completed() const = 0;
    // Waiting for data before it can play on.
    virtual bool buffering() const = 0;
    virtual QSize videoSize() const = 0;
    virtual QString subtitleText() const = 0;

    Q_INVOKABLE virtual void togglePause() = 0;
    // Ends the file: the player stays, with nothing loaded.
    virtual void stop() = 0;

Q_SIGNALS:
    void progressChanged();
    void playbackChanged();
    void bufferingChanged(bool buffering);
    // Once per open: empty when the file loaded, else why it did not.
    void loadFinished(const QString& error);
    void aboutToDispose();
    void tracksChanged();
    void subtitleTextChanged();
    void volumeChanged(double volume);
    void rateChanged(double rate);
    void videoSizeChanged(QSize size);
    // What the player reported as an error while playing.
    void errorOccurred(const QString& message);
};

} // namespace korvel
