#pragma once

#include "features/playback_state/domain/hardware_decode.h"
#include "features/player/domain/media_player.h"

#include <QSize>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;
struct mpv_event_property;

namespace korvel {

// One libmpv player with its video controller. Every player is set up
// alike: it draws only through its controller, keeps a 32 MiB demuxer
// cache, logs errors only and opens only the whitelisted protocols. Its
// state is read from libmpv's own properties on the main thread, where
// libmpv's wake-ups are delivered.
class MpvVideoRenderer;

class MpvPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    struct Options {
        // Decoding and output: hardware decoding on by default.
        VideoControllerConfiguration video = createVideoControllerConfiguration(true, true);
        // Off where no sound may play (tests).
        bool audio = true;
    };

    explicit MpvPlayer(Options options, QObject* parent = nullptr);
    ~MpvPlayer() override;

    bool disposed() const override { return m_handle == nullptr; }
    // Frees the video controller, then libmpv; views let go of the player
    // first (aboutToDispose).
    void dispose() override;
    // None once disposed.
    VideoFrameSource* videoController() const override;
    bool hasNativePlayer() const override { return m_handle != nullptr; }
    QCoro::Task<> setHwdec(QString value) override;
    // A libmpv property as text; none when it has none.
    std::optional<QString> property(const char* name) const override;
    // Sets a property without blocking; answers libmpv's status.
    QCoro::Task<int> setPropertyAsync(QByteArray name, QByteArray value) override;

    QCoro::Task<> pause() override;
    QCoro::Task<> play() override;
    qint64 positionMs() const override;
    qint64 durationMs() const override;
    bool playing() const override;
    double volume() const override;
    double rate() const override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setRate(double rate) override;
    // Exact: lands on the frame asked for (releases of a slider, resumes).
    QCoro::Task<> seek(qint64 positionMs) override;
    // To the nearest keyframe, fast: while a slider drags. One seek is in
    // flight at a time; a newer target replaces the one waiting.
    void seekKeyframe(qint64 positionMs) override;
    // Completes once the file is loaded; throws when it cannot be played.
    QCoro::Task<> open(QString path) override;
    PipTrack audioTrack() const override;
    PipTrack subtitleTrack() const override;
    QStringList audioTrackIds() const override;
    QStringList subtitleTrackIds() const override;
    QCoro::Task<> selectAudioTrack(PipTrack track) override;
    QCoro::Task<> selectSubtitleTrack(PipTrack track) override;

    qint64 cachedPositionMs() const override { return m_positionMs; }
    qint64 cachedDurationMs() const override { return m_durationMs; }
    bool completed() const override { return m_completed; }
    bool buffering() const override { return m_buffering; }
    QSize videoSize() const override { return m_videoSize; }
    QString subtitleText() const override { return m_subtitleText; }

    void togglePause() override;
    void stop() override;

Q_SIGNALS:
    // libmpv answered an asynchronous property write; reply 0 answers every
    // write still waiting (the player went).
    void propertyReplied(quint64 reply, int status);

private:
    Q_INVOKABLE void drainEvents();
    void handleEvent(const mpv_event& event);
    mpv_handle* live() const;
    void setFlag(const char* name, bool value);
    void setDouble(const char* name, double value);
    void command(const QStringList& arguments);
    void requestSeek(qint64 positionMs, bool exact);
    void issueSeek(qint64 positionMs, bool exact);
    void seekLanded();
    void handlePropertyChange(const mpv_event_property& property);
    PipTrack selectedTrack(const char* property, const char* type) const;
    QStringList trackIds(const char* type) const;
    QCoro::Task<> selectTrack(const char* property, const char* addCommand, PipTrack track);

    struct SeekTarget {
        qint64 positionMs = 0;
        bool exact = true;
    };

    mpv_handle* m_handle = nullptr;
    std::unique_ptr<MpvVideoRenderer> m_renderer;
    qint64 m_positionMs = 0;
    // The seek libmpv works on, and the newest target waiting behind it.
    std::optional<SeekTarget> m_seekInFlight;
    std::optional<SeekTarget> m_seekWaiting;
    QSize m_videoSize;
    QString m_subtitleText;
    quint64 m_nextReply = 1;
    qint64 m_durationMs = 0;
    bool m_paused = true;
    bool m_completed = false;
    bool m_buffering = false;
    bool m_loading = false;
};

} // namespace korvel
