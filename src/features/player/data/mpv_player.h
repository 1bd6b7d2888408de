#pragma once

#include "features/playback_types/host_player.h"

#include <QImage>
#include <QString>
#include <optional>

struct mpv_handle;
struct mpv_event;
struct mpv_render_context;

namespace korvel {

// One libmpv player. Its frames are rendered into images at the size a view asks;
// its state is read from libmpv's own properties on the main thread, where
// libmpv's wake-ups are delivered.
class MpvPlayer final : public PipPlayer {
    Q_OBJECT
    Q_PROPERTY(qint64 position READ cachedPositionMs NOTIFY progressChanged)
    Q_PROPERTY(qint64 duration READ cachedDurationMs NOTIFY progressChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playbackChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
public:
    struct Options {
        bool hardwareDecode = false;
        // Off where no sound may play (tests).
        bool audio = true;
    };

    explicit MpvPlayer(Options options, QObject* parent = nullptr);
    ~MpvPlayer() override;

    bool disposed() const { return m_handle == nullptr; }
    // Frees libmpv; views let go of the player first (aboutToDispose).
    void dispose();
    // Hands `target` the newest frame at `size`, drawn when libmpv has a new
    // one or the size changed. `seen` is the view's mark of the last frame it
    // took: several views can show one player (the floating video under the
    // full player), and each gets every frame, not only the first to ask.
    // False when the view already has the newest frame or nothing was drawn.
    // Called while the scene graph syncs, never from libmpv's callbacks.
    bool renderFrame(QImage& target, quint64& seen, const QSize& size);

    QCoro::Task<> pause() override;
    QCoro::Task<> play() override;
    qint64 positionMs() const override;
    qint64 durationMs() const override;
    bool playing() const override;
    double volume() const override;
    double rate() const override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setRate(double rate) override;
    QCoro::Task<> seek(qint64 positionMs) override;
    // Completes once the file is loaded; throws when it cannot be played.
    QCoro::Task<> open(QString path) override;
    PipTrack audioTrack() const override;
    PipTrack subtitleTrack() const override;
    QStringList audioTrackIds() const override;
    QStringList subtitleTrackIds() const override;
    QCoro::Task<> selectAudioTrack(PipTrack track) override;
    QCoro::Task<> selectSubtitleTrack(PipTrack track) override;

    qint64 cachedPositionMs() const { return m_positionMs; }
    qint64 cachedDurationMs() const { return m_durationMs; }
    bool completed() const { return m_completed; }
    // Waiting for data before it can play on.
    bool buffering() const { return m_buffering; }

    Q_INVOKABLE void togglePause();

Q_SIGNALS:
    void progressChanged();
    void playbackChanged();
    void bufferingChanged(bool buffering);
    // Once per open: empty when the file loaded, else why it did not.
    void loadFinished(const QString& error);
    void aboutToDispose();
    // A new frame can be rendered (from any thread, delivered queued).
    void frameReady();

private:
    Q_INVOKABLE void drainEvents();
    void handleEvent(const mpv_event& event);
    mpv_handle* live() const;
    void setFlag(const char* name, bool value);
    void setDouble(const char* name, double value);
    void command(const QStringList& arguments);
    void seekTo(qint64 positionMs);
    PipTrack selectedTrack(const char* property, const char* type) const;
    bool drawFrame(const QSize& size);
    QStringList trackIds(const char* type) const;
    QCoro::Task<> selectTrack(const char* property, const char* addCommand, PipTrack track);

    mpv_handle* m_handle = nullptr;
    mpv_render_context* m_render = nullptr;
    QImage m_frame;
    quint64 m_frameSerial = 0;
    qint64 m_positionMs = 0;
    std::optional<qint64> m_seekTargetMs;
    qint64 m_durationMs = 0;
    bool m_paused = true;
    bool m_completed = false;
    bool m_buffering = false;
    bool m_loading = false;
};

} // namespace korvel
