#include "features/playback_state/domain/player_manager.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/playback_state/domain/host_player.h"
#include "features/playback_state/domain/player_safety.h"

#include <QPointer>

namespace korvel {

namespace {

const QStringList videoPrefixes{"video_", "panel_video_", "pip_video_", "mini_video_"};
const QStringList audioPrefixes{"audio_", "panel_audio_", "mini_audio_"};
const QString panelVideoPrefix = QStringLiteral("panel_video_");
const QString pipVideoPrefix = QStringLiteral("pip_video_");

bool startsWithAny(const QString& id, const QStringList& prefixes)
{
    for (const QString& prefix : prefixes) {
        if (id.startsWith(prefix))
            return true;
    }
    return false;
}


QString quoted(const QString& id) { return QLatin1Char('"') + id + QLatin1Char('"'); }

} // namespace

PlayerManager::PlayerManager(std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent)
    , m_timers(std::move(timers))
{
}

PlayerManager::~PlayerManager() { disposeAll(); }

bool PlayerManager::isVideoPlayer(const QString& id) { return startsWithAny(id, videoPrefixes); }

bool PlayerManager::isAudioPlayer(const QString& id) { return startsWithAny(id, audioPrefixes); }

bool PlayerManager::isSurfaceOwnedPlayer(const QString& id) { return isVideoPlayer(id) || isAudioPlayer(id); }

PlayerManager::Entry* PlayerManager::find(const QString& id)
{
    for (Entry& entry : m_players) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

const PlayerManager::Entry* PlayerManager::find(const QString& id) const
{
    return const_cast<PlayerManager*>(this)->find(id);
}

std::shared_ptr<PipPlayer> PlayerManager::playerById(const QString& id) const
{
    const Entry* entry = find(id);
    return entry ? entry->player : nullptr;
}

bool PlayerManager::videoPlaying() const
{
    for (const Entry& entry : m_players) {
        if (isVideoPlayer(entry.id) && entry.player->playing())
            return true;
    }
    return false;
}

QStringList PlayerManager::ids() const
{
    QStringList ids;
    for (const Entry& entry : m_players)
        ids.append(entry.id);
    return ids;
}

QString PlayerManager::idOf(const PipPlayer* player) const
{
    for (const Entry& entry : m_players) {
        if (entry.player.get() == player)
            return entry.id;
    }
    return QString();
}

void PlayerManager::registerPlayer(const QString& id, std::shared_ptr<PipPlayer> player)
{
    cancelAutoDispose(id);
    if (Entry* existing = find(id)) {
        if (existing->player == player) {
            appLogger().debug(QStringLiteral("Player already registered with ID ") + quoted(id));
            return;
        }
        appLogger().warning(QStringLiteral("Player with ID ") + quoted(id) +
                            QStringLiteral(" already exists, disposing old instance"));
        const std::shared_ptr<PipPlayer> old = existing->player;
        disconnect(existing->playing);
        disconnect(existing->streamError);
        m_players.removeIf([&](const Entry& entry) { return entry.id == id; });
        if (m_current == old)
            m_current.reset();
        disposeSafely(id, old, QStringLiteral("registerPlayer replacement"));
    }
    Entry entry{id, player, {}, {}};
    const std::weak_ptr<PipPlayer> weak = player;
    entry.playing = connect(player.get(), &HostPlayer::playingChanged, this, [this, id, weak](bool playing) {
        const std::shared_ptr<PipPlayer> source = weak.lock();
        if (!source)
            return;
        if (playing) {
            onPlaying(id, source);
            cancelAutoDispose(id);
        } else if (m_windowBlurred) {
            startAutoDispose(id);
        }
        Q_EMIT playbackChanged();
    });
    entry.streamError = connect(player.get(), &HostPlayer::completionStreamFailed, this,
                                [this, id, weak](const QString& error) {
                                    if (const std::shared_ptr<PipPlayer> source = weak.lock())
                                        onStreamError(id, source, error);
                                });
    m_players.append(std::move(entry));
    appLogger().debug(QStringLiteral("Registered player: %1 (total: %2)").arg(id).arg(m_players.size()));
    Q_EMIT playbackChanged();
}

void PlayerManager::onPlaying(const QString& id, const std::shared_ptr<PipPlayer>& player)
{
    const std::shared_ptr<PipPlayer> previous = m_current;
    m_current = player;
    if (!previous || previous == player)
        return;
    appLogger().info(QStringLiteral("Auto-pausing previous player (new player: ") + id + QLatin1Char(')'));
    detach(autoPause(idOf(previous.get()), previous), this);
}

QCoro::Task<> PlayerManager::autoPause(QString previousId, std::shared_ptr<PipPlayer> previous)
{
    const Lifetime life(this);
    auto pausing = runCatching<void>([previous] { return previous->pause(); });
    const Caught<void> paused = co_await std::move(pausing);
    if (paused.isSuccess() || !life)
        co_return;
    appLogger().warning(QStringLiteral("Cannot auto-pause player ") +
                        (previousId.isEmpty() ? QStringLiteral("<unknown>") : previousId) +
                        QStringLiteral(" (likely disposed): ") + errorText(paused.exceptionOrNull()));
    if (!previousId.isEmpty())
        forget(previousId, previous.get());
    else if (m_current == previous)
        m_current.reset();
}

void PlayerManager::onStreamError(const QString& id, const std::shared_ptr<PipPlayer>& player, const QString& error)
{
    if (isDisposedPlayerError(error))
        appLogger().debug(QStringLiteral("Player ") + id + QStringLiteral(" stream closed after disposal"));
    else
        appLogger().warning(QStringLiteral("Player ") + id + QStringLiteral(" stream error: ") + error);
    forget(id, player.get());
}

void PlayerManager::unregisterPlayer(const QString& id, bool dispose, std::optional<const PipPlayer*> expected)
{
    const Entry* entry = find(id);
    if (expected && (!entry || entry->player.get() != *expected)) {
        appLogger().debug(QStringLiteral("Skipped stale unregister for player ") + id +
                          QStringLiteral("; registered instance changed"));
        return;
    }
    cancelAutoDispose(id);
    if (!entry)
        return;
    const std::shared_ptr<PipPlayer> player = entry->player;
    disconnect(entry->playing);
    disconnect(entry->streamError);
    m_players.removeIf([&](const Entry& e) { return e.id == id; });
    if (m_current == player)
        m_current.reset();
    Q_EMIT playbackChanged();
    if (dispose) {
        disposeSafely(id, player, QStringLiteral("unregisterPlayer"));
        appLogger().debug(QStringLiteral("Unregistered and disposed player: ") + id);
    } else {
        appLogger().debug(QStringLiteral("Unregistered player: ") + id + QStringLiteral(" (not disposed)"));
    }
}

void PlayerManager::forget(const QString& id, const PipPlayer* player)
{
    if (Entry* entry = find(id); entry && entry->player.get() == player) {
        disconnect(entry->playing);
        disconnect(entry->streamError);
        m_players.removeIf([&](const Entry& e) { return e.id == id; });
    }
    cancelAutoDispose(id);
    if (m_current.get() == player)
        m_current.reset();
    Q_EMIT playbackChanged();
}

void PlayerManager::cancelAutoDispose(const QString& id) { m_autoDispose.erase(id); }

std::optional<bool> PlayerManager::readPlaying(const QString& id, const std::shared_ptr<PipPlayer>& player)
{
    const Caught<bool> read = runCatchingSync([&] { return player->playing(); });
    if (read.isSuccess())
        return read.dataOrThrow();
    const std::exception_ptr failure = read.exceptionOrNull();
    if (isDisposedPlayerError(failure)) {
        appLogger().debug(QStringLiteral("Player ") + id + QStringLiteral(" state read after disposal"));
        forget(id, player.get());
    } else {
        appLogger().warning(QStringLiteral("Cannot read player ") + id + QStringLiteral(" playing state: ") +
                            errorText(failure));
    }
    return std::nullopt;
}

void PlayerManager::startAutoDispose(const QString& id)
{
    cancelAutoDispose(id);
    const Entry* entry = find(id);
    if (!m_windowBlurred || isSurfaceOwnedPlayer(id) || !entry)
        return;
    const std::shared_ptr<PipPlayer> player = entry->player;
    if (readPlaying(id, player) != false)
        return;
    const std::weak_ptr<PipPlayer> weak = player;
    m_autoDispose[id] = m_timers->singleShot(autoDisposeDelay, [this, id, weak] {
        m_autoDispose.erase(id);
        const std::shared_ptr<PipPlayer> armed = weak.lock();
        if (!armed || !m_windowBlurred || playerById(id) != armed || isSurfaceOwnedPlayer(id) ||
            readPlaying(id, armed) != false)
            return;
        appLogger().info(QStringLiteral("Auto-disposing player %1 (backgrounded >%2min while paused)").arg(id).arg(5));
        unregisterPlayer(id, true);
    });
}

QCoro::Task<bool> PlayerManager::pauseOne(QString id, std::shared_ptr<PipPlayer> player, QString failureLine)
{
    const Lifetime life(this);
    auto pausing = runCatching<void>([player] { return player->pause(); });
    const Caught<void> paused = co_await std::move(pausing);
    if (paused.isSuccess())
        co_return true;
    appLogger().warning(failureLine + id + QStringLiteral(": ") + errorText(paused.exceptionOrNull()));
    if (life)
        forget(id, player.get());
    co_return false;
}

QCoro::Task<> PlayerManager::onWindowBlurred()
{
    const Lifetime life(this);
    m_windowBlurred = true;
    appLogger().debug(QStringLiteral("Window blurred \u2014 applying background audio policy (backgroundAudio=%1)")
                          .arg(m_backgroundAudio ? QStringLiteral("true") : QStringLiteral("false")));
    const QList<Entry> snapshot = m_players;
    const bool backgroundAudio = m_backgroundAudio;
    for (const Entry& entry : snapshot) {
        const bool pause = entry.id.startsWith(panelVideoPrefix) ||
                           (!backgroundAudio && !entry.id.startsWith(pipVideoPrefix));
        if (!pause)
            continue;
        auto pausing = pauseOne(entry.id, entry.player, QStringLiteral("Cannot pause player "));
        co_await std::move(pausing);
        if (!life)
            co_return;
    }
    for (const QString& id : ids())
        startAutoDispose(id);
}

void PlayerManager::onWindowFocused()
{
    m_windowBlurred = false;
    appLogger().debug(QStringLiteral("Window focused \u2014 cancelling %1 auto-dispose timers").arg(m_autoDispose.size()));
    m_autoDispose.clear();
}

QCoro::Task<> PlayerManager::pauseVideoPlayers()
{
    const Lifetime life(this);
    QList<Entry> videos;
    for (const Entry& entry : m_players) {
        if (isVideoPlayer(entry.id))
            videos.append(entry);
    }
    if (videos.isEmpty())
        co_return;
    appLogger().info(QStringLiteral("Pausing %1 video player(s) for windows suspend").arg(videos.size()));
    for (const Entry& entry : videos) {
        auto pausing = pauseOne(entry.id, entry.player, QStringLiteral("Cannot pause video player "));
        co_await std::move(pausing);
        if (!life)
            co_return;
    }
    for (const Entry& entry : videos) {
        if (m_current == entry.player)
            m_current.reset();
    }
}

void PlayerManager::disposeSafely(const QString& id, const std::shared_ptr<PipPlayer>& player, const QString& context)
{
    const Caught<void> disposed = runCatchingSync([&] { player->dispose(); });
    if (disposed.isFailure()) {
        const std::exception_ptr failure = disposed.exceptionOrNull();
        if (isDisposedPlayerError(failure))
            appLogger().debug(QStringLiteral("Player ") + id + QStringLiteral(" was already disposed during ") + context);
        else
            appLogger().warning(QStringLiteral("Cannot dispose player ") + id + QStringLiteral(" during ") + context +
                                QStringLiteral(": ") + errorText(failure));
    }
}

void PlayerManager::disposeAll()
{
    appLogger().info(QStringLiteral("Disposing all players (%1)").arg(m_players.size()));
    m_autoDispose.clear();
    const QList<Entry> players = std::exchange(m_players, {});
    m_current.reset();
    for (const Entry& entry : players) {
        disconnect(entry.playing);
        disconnect(entry.streamError);
    }
    for (const Entry& entry : players) {
        appLogger().debug(QStringLiteral("Disposing player: ") + entry.id);
        disposeSafely(entry.id, entry.player, QStringLiteral("disposeAll"));
    }
    if (!players.isEmpty())
        Q_EMIT playbackChanged();
}


} // namespace korvel
