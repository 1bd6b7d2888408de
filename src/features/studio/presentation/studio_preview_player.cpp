/*
 * Drives one media player for a preview and mirrors its position, length and playing state into
 * properties. Creation waits until the component is complete and both source and path are there;
 * opening then runs as a detached task. Player signals flow back through readProgress and the
 * playback handler, which pass on real changes only. The controls do nothing while there is no
 * player or once it is disposed, and destruction ends the task's lifetime scope before the player
 * goes.
 */
#include "features/studio/presentation/studio_preview_player.h"

#include "core/utils/async/detach.h"
#include "features/player/domain/media_player.h"
#include "features/player/presentation/player_host_ports.h"
#include "features/studio/domain/studio_stage.h"
#include "features/studio/domain/studio_text.h"

#include <QTimer>
#include <cmath>

namespace korvel {

StudioPreviewSource::StudioPreviewSource(std::shared_ptr<PlayerFactory> players, QObject* parent)
    : QObject(parent)
    , m_players(std::move(players)) {}

std::shared_ptr<MediaPlayer> StudioPreviewSource::createPlayer() const {
    return m_players ? m_players->create(true) : nullptr;
}

StudioPreviewPlayer::StudioPreviewPlayer(QObject* parent)
    : QObject(parent) {}

StudioPreviewPlayer::~StudioPreviewPlayer() { end(); }

void StudioPreviewPlayer::setSource(StudioPreviewSource* source) {
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    start();
}

void StudioPreviewPlayer::setPath(const QString& path) {
    if (m_path == path)
        return;
    m_path = path;
    Q_EMIT pathChanged();
    start();
}

// A changed token is what triggers a seek; a changed time alone does not, so seeking to the same
// time twice needs a new token. A token set before the component is complete is stored without a
// seek.
void StudioPreviewPlayer::setSeekToken(int token) {
    if (m_seekToken == token)
        return;
    m_seekToken = token;
    Q_EMIT seekChanged();
    // The token and the time change together, in whichever order the view's
    // bindings run: the seek reads the time once both are in.
    if (m_completed)
        QTimer::singleShot(0, this, &StudioPreviewPlayer::seekToRequested);
}

void StudioPreviewPlayer::setSeekMs(double ms) {
    // Rounding NaN or infinity to an integer has no defined result, so those count as 0. 1499.6
    // becomes 1500.
    const qint64 next = std::isfinite(ms) ? std::llround(ms) : 0;
    if (m_seekMs == next)
        return;
    m_seekMs = next;
    Q_EMIT seekChanged();
}

MediaPlayer* StudioPreviewPlayer::player() const { return m_player.get(); }

double StudioPreviewPlayer::seekValue() const { return StudioStage::seekValue(m_positionMs, m_durationMs); }

QString StudioPreviewPlayer::timeText() const {
    return StudioText::msToClock(m_positionMs) + QStringLiteral(" / ") + StudioText::msToClock(m_durationMs);
}

void StudioPreviewPlayer::componentComplete() {
    m_completed = true;
    start();
}

// Both setters and componentComplete call this, and whichever supplies the last missing piece
// makes the player. Once there is one, a later change of source or path does not replace it.
void StudioPreviewPlayer::start() {
    if (!m_completed || m_player || !m_source || m_path.isEmpty())
        return;
    m_player = m_source->createPlayer();
    if (!m_player)
        return;
    // Connected before the file is opened, so that reports made during opening are not missed.
    connect(m_player.get(), &MediaPlayer::progressChanged, this, &StudioPreviewPlayer::readProgress);
    connect(m_player.get(), &MediaPlayer::playbackChanged, this, [this] {
        if (const bool now = m_player->playing(); now != m_playing) {
            m_playing = now;
            Q_EMIT playingChanged();
        }
    });
    Q_EMIT playerChanged();
    // The task gets its own reference to the player, which keeps the object alive until the open
    // returns even if end() has let go of it.
    detach(openTask(m_player, m_path), this);
}

void StudioPreviewPlayer::end() {
    // Ended first, so that a pending openTask sees its lifetime over and leaves the members alone.
    // The signals are then cut before dispose, so nothing it emits can reach handlers that use the
    // already emptied m_player.
    m_scope.end();
    if (!m_player)
        return;
    disconnect(m_player.get(), nullptr, this, nullptr);
    const std::shared_ptr<MediaPlayer> player = std::exchange(m_player, nullptr);
    if (!player->disposed())
        player->dispose();
}

void StudioPreviewPlayer::readProgress() {
    // Negative values from the player count as 0. A change of length alone updates the properties
    // but reports no position.
    const qint64 position = std::max<qint64>(0, m_player->cachedPositionMs());
    const qint64 duration = std::max<qint64>(0, m_player->cachedDurationMs());
    const bool moved = position != m_positionMs;
    if (!moved && duration == m_durationMs)
        return;
    m_positionMs = position;
    m_durationMs = duration;
    Q_EMIT progressChanged();
    if (moved)
        Q_EMIT positionReported(double(position));
}

QCoro::Task<> StudioPreviewPlayer::openTask(std::shared_ptr<MediaPlayer> player, QString path) {
    const Lifetime life(m_scope);
    try {
        co_await player->open(path);
    } catch (const std::exception&) {
        // A file the player cannot open shows no picture and a length of
        // 0:00; the studio's probe says what is wrong with it.
    }
    if (!life)
        co_return;
    // Reached after a failed open as well, so ready means that the attempt is over, not that the
    // file can be played.
    m_ready = true;
    Q_EMIT readyChanged();
}

void StudioPreviewPlayer::togglePlay() {
    if (m_player && !m_player->disposed())
        m_player->togglePause();
}

void StudioPreviewPlayer::pause() {
    if (m_player && !m_player->disposed() && m_playing)
        detach(m_player->pause(), this);
}

void StudioPreviewPlayer::dragTo(double fraction) {
    if (!m_player || m_player->disposed())
        return;
    // No target means no seek. The same fraction on release goes through the same mapping, but to
    // the exact seek.
    if (const std::optional<qint64> target = StudioStage::seekTarget(fraction, m_durationMs))
        m_player->seekKeyframe(*target);
}

void StudioPreviewPlayer::releaseAt(double fraction) {
    if (!m_player || m_player->disposed())
        return;
    if (const std::optional<qint64> target = StudioStage::seekTarget(fraction, m_durationMs))
        detach(m_player->seek(*target), this);
}

void StudioPreviewPlayer::seekToRequested() {
    if (m_player && !m_player->disposed())
        detach(m_player->seek(std::max<qint64>(0, m_seekMs)), this);
}

} // namespace korvel
