/*
 * Binds to the completion signal of the current floating player and turns each accepted completion
 * into an advance of the play queue. A completion marks the download as ended, takes the next item
 * and routes it to the active surface; a refused or throwing route puts the queue back. Closing
 * saves the resume point, pauses, clears the view and the state, and disposes the player last.
 * Coroutines here may outlive the host, so they check a Lifetime after an await before touching
 * members again.
 */
#include "features/shell/presentation/overlay_playback_host.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"

namespace korvel {

void rollBackPlaybackQueue(OverlayPlayQueue& queue, qint64 advancedId, std::optional<qint64> previousId)
{
    // Without an index the queue stays where it is.
    if (const auto index = playbackQueueRollbackIndex(advancedId, queue.currentId(), queue.queuedIds(), previousId))
        queue.restoreIndex(*index);
}

OverlayPlaybackHost::OverlayPlaybackHost(QString kind, std::shared_ptr<OverlayPlayQueue> queue,
                                         std::shared_ptr<OverlaySurface> surface, QObject* parent)
    : QObject(parent)
    , m_kind(std::move(kind))
    , m_queue(requiredPort(std::move(queue), "OverlayPlaybackHost", "OverlayPlayQueue"))
    , m_surface(requiredPort(std::move(surface), "OverlayPlaybackHost", "OverlaySurface"))
{
}

void OverlayPlaybackHost::setState(std::optional<OverlayPlayback> state)
{
    // The pointers serve only for comparison. The incoming state holds its player while the old
    // one is still alive, so a new player cannot reuse the old address and pass for the same one.
    const HostPlayer* before = m_state ? m_state->player.get() : nullptr;
    m_state = std::move(state);
    const HostPlayer* after = m_state ? m_state->player.get() : nullptr;
    if (before != after)
        bind();
}

void OverlayPlaybackHost::bind()
{
    // Dropped even when the new state is empty, so a closed overlay no longer reacts to its former
    // player.
    disconnect(m_completion);
    disconnect(m_streamError);
    // The first completion of a new player is always taken.
    m_gate.reset();
    if (!m_state || !m_state->player)
        return;
    // The handler keeps its own copy, which lets handleCompleted() tell a late event of a replaced
    // player from a current one. The copy also keeps that player alive until the connection is
    // dropped.
    const OverlayPlayback bound = *m_state;
    m_completion = connect(bound.player.get(), &HostPlayer::completedChanged, this, [this, bound](bool completed) {
        if (m_gate.accept(completed))
            detach(handleCompleted(bound), this);
    });
    m_streamError = connect(bound.player.get(), &HostPlayer::completionStreamFailed, this, [this](const QString& error) {
        if (!isDisposedPlayerError(error))
            appLogger().warning((m_kind == QLatin1String("audio") ? QStringLiteral("Audio") : QStringLiteral("Video"))
                                + QStringLiteral(" overlay completion stream error: ") + error);
    });
}

QCoro::Task<> OverlayPlaybackHost::handleCompleted(OverlayPlayback completed)
{
    // A late event of a replaced player, or one while an advance runs, does nothing.
    if (m_advancing || !m_state || m_state->player != completed.player)
        co_return;
    const Lifetime life(this);
    m_advancing = true;
    const std::shared_ptr<OverlayPlayQueue> queue = m_queue;
    // Read before next() moves the queue, because a rollback needs the place the advance started
    // from.
    const std::optional<qint64> previous = queue->currentId();
    std::optional<DownloadEntity> next;
    try {
        // The id comes from m_state, not from `completed`: setState() does not bind again when
        // only the download changes under the same player, so the captured copy may name an
        // earlier download.
        queue->markPlaybackEnded(m_state->download.id);
        next = queue->next();
        if (next) {
            auto routing = queue->routeToActiveOverlay(*next);
            const PlaybackSurfaceRouteOutcome outcome = co_await std::move(routing);
            if (!life)
                co_return;
            if (!routeTookPlace(outcome)) {
                // The queue already points at the item that could not be shown; left there, its
                // current entry would differ from what the overlay holds.
                rollBackPlaybackQueue(*queue, next->id, previous);
                appLogger().warning(QStringLiteral("Cannot advance ") + m_kind
                                    + QStringLiteral(" overlay queue on the active surface: ") + next->filename
                                    + QStringLiteral(" outcome=") + playbackSurfaceRouteOutcomeName(outcome));
            }
        }
    } catch (...) {
        if (!life)
            co_return;
        // `next` is still empty when marking the end or next() itself threw, and then there is no
        // advance to undo.
        if (next)
            rollBackPlaybackQueue(*queue, next->id, previous);
        appLogger().error(QStringLiteral("Cannot advance ") + m_kind + QStringLiteral(" overlay playback queue"),
                          LogError(std::current_exception()));
    }
    // Reached with no next item, after a route and after a caught failure alike; a flag left set
    // would make handleCompleted() ignore all later completions.
    if (life)
        m_advancing = false;
}

void saveOverlayResumePoint(OverlayPlayQueue& queue, qint64 downloadId, HostPlayer& player)
{
    try {
        const qint64 duration = player.durationMs();
        // A duration of 0 means the length is not known yet, and a position without it is not
        // stored.
        if (duration > 0)
            queue.saveResumePoint(downloadId, player.positionMs(), duration);
    } catch (...) {
        // A disposed player has no resume point to give; nothing else is worth a warning here.
        const QString text = errorText(std::current_exception());
        if (!isDisposedPlayerError(text))
            appLogger().debug(QStringLiteral("Resume point not saved: ") + text);
    }
}

void OverlayPlaybackHost::saveResumePoint(const OverlayPlayback& overlay)
{
    saveOverlayResumePoint(*m_queue, overlay.download.id, *overlay.player);
}

QCoro::Task<bool> OverlayPlaybackHost::close()
{
    if (!m_state)
        co_return false;
    const Lifetime life(this);
    const std::shared_ptr<OverlaySurface> surface = m_surface;
    // This copy keeps the player and the media key usable after the state is cleared below.
    const OverlayPlayback closing = *m_state;
    saveResumePoint(closing);
    // A pause that fails does not stop the close; the overlay is still cleared and its player
    // disposed.
    try {
        auto pausing = closing.player->pause();
        co_await std::move(pausing);
    } catch (...) {
    }
    if (!life)
        co_return false;
    // The view lets go of the player before the player goes.
    surface->clear();
    setState(std::nullopt);
    // From here on only locals are used, so the unmount and the disposal finish even if the host
    // is destroyed during the wait.
    auto unmounting = surface->waitForUnmount();
    co_await std::move(unmounting);
    surface->disposePlayer(closing.mediaKey);
    co_return true;
}

} // namespace korvel
