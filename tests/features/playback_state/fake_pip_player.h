/*
 * Gives tests a player whose playing flag and signals work while the rest answers with fixed
 * values. Several players can write to one log, each line led by its name, so a test can check the
 * order of events between them.
 */
#pragma once

#include "features/playback_state/domain/host_player.h"

#include <QStringList>
#include <stdexcept>

namespace korvel::test {

// A player that plays nothing: it reports what it is told, logs its pauses
// and disposals, and fails like a disposed player once told to.
class FakePipPlayer final : public PipPlayer {
public:
    // The log is not owned and is written through without a check, so it must be non-null and
    // outlive the player's last pause or dispose.
    explicit FakePipPlayer(QString name, QStringList* log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }

    // Its pauses fail with this text, once set.
    QString pauseFailure;
    // Set by dispose(); nothing in this class reads it.
    bool isDisposed = false;

    void startPlaying()
    {
        m_playing = true;
        Q_EMIT playingChanged(true);
    }
    // Logs before it can fail, so a failed pause still leaves its line, while the flag stays as it
    // was and no signal goes out.
    QCoro::Task<> pause() override
    {
        *m_log << m_name + QStringLiteral(" pause");
        if (!pauseFailure.isEmpty())
            throw std::runtime_error(pauseFailure.toStdString());
        m_playing = false;
        Q_EMIT playingChanged(false);
        co_return;
    }
    QCoro::Task<> play() override
    {
        startPlaying();
        co_return;
    }
    qint64 positionMs() const override { return 0; }
    qint64 durationMs() const override { return 0; }
    bool playing() const override { return m_playing; }
    double volume() const override { return 100; }
    double rate() const override { return 1; }
    QCoro::Task<> setVolume(double) override { co_return; }
    QCoro::Task<> setRate(double) override { co_return; }
    QCoro::Task<> seek(qint64) override { co_return; }
    QCoro::Task<> open(QString) override { co_return; }
    PipTrack audioTrack() const override { return {}; }
    PipTrack subtitleTrack() const override { return {}; }
    QStringList audioTrackIds() const override { return {}; }
    QStringList subtitleTrackIds() const override { return {}; }
    QCoro::Task<> selectAudioTrack(PipTrack) override { co_return; }
    QCoro::Task<> selectSubtitleTrack(PipTrack) override { co_return; }
    void dispose() override
    {
        *m_log << m_name + QStringLiteral(" dispose");
        isDisposed = true;
    }

private:
    QString m_name;
    QStringList* m_log;
    bool m_playing = false;
};

} // namespace korvel::test
