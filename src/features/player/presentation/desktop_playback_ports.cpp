/*
 * Adapts the desktop playback parts to the interfaces that the overlay hosts and the
 * picture-in-picture host call. Each adapter keeps no playback state of its own and forwards to
 * the queue, the progress service, the floating video's host, the player factory or the main
 * window. Targets held through QPointer may be gone by the time of a call, which then does nothing
 * or gives an empty result. Targets held through shared_ptr are used without a check, so they must
 * be non-null when an adapter is built.
 */
#include "features/player/presentation/desktop_playback_ports.h"

#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/player/domain/media_player.h"
#include "features/player/presentation/desktop_playback.h"
#include "features/player/presentation/floating_video_host.h"
#include "features/shell/presentation/overlay_playback_host.h"

namespace korvel {

DesktopPlayQueue::DesktopPlayQueue(std::shared_ptr<PlaybackQueueNotifier> queue,
                                   std::shared_ptr<WatchProgressService> progress,
                                   QPointer<DesktopPlayback> routing)
    : m_queue(std::move(queue))
    , m_progress(std::move(progress))
    , m_routing(std::move(routing))
{
}

// An ended playback is reported to the watch progress only; the queue does not move until next()
// is called.
void DesktopPlayQueue::markPlaybackEnded(qint64 downloadId)
{
    m_progress->onPlaybackEnd(downloadId);
}

std::optional<DownloadEntity> DesktopPlayQueue::next() { return m_queue->next(); }

std::optional<qint64> DesktopPlayQueue::currentId() const
{
    return m_queue->currentDownloadId();
}

QList<qint64> DesktopPlayQueue::queuedIds() const { return m_queue->downloadIds(); }

void DesktopPlayQueue::restoreIndex(int index)
{
    m_queue->restoreCurrentIndex(index);
}

// With the routing object gone, the answer is the same `unavailable` that routing gives when no
// overlay owns playback, so callers need no separate case.
QCoro::Task<PlaybackSurfaceRouteOutcome> DesktopPlayQueue::routeToActiveOverlay(DownloadEntity download)
{
    const QPointer<DesktopPlayback> routing = m_routing;
    if (!routing)
        co_return PlaybackSurfaceRouteOutcome::unavailable;
    // The `true` is restartIfSame: when the queue lands on the download that is already showing,
    // it is asked to start again.
    auto routed = routing->routeToActiveOverlay(std::move(download), true);
    co_return co_await std::move(routed);
}

void DesktopPlayQueue::saveResumePoint(qint64 downloadId, qint64 positionMs, qint64 durationMs)
{
    m_progress->savePosition(downloadId, positionMs, durationMs);
}

FloatingOverlaySurface::FloatingOverlaySurface(QPointer<FloatingVideoHost> host, Overlay overlay,
                                               std::shared_ptr<PlayerHostWindow> window)
    : m_host(std::move(host))
    , m_overlay(overlay)
    , m_window(std::move(window))
{
}

// Empties only the state this surface was built for, so clearing the video leaves a playing audio
// mini player alone, and the other way round.
void FloatingOverlaySurface::clear()
{
    if (!m_host)
        return;
    if (m_overlay == Overlay::video)
        m_host->setState(std::nullopt);
    else
        m_host->setAudioState(std::nullopt);
}

// Unmounting is not observed directly: the end of the window's frame stands for it, so clear() has
// to come first.
QCoro::Task<> FloatingOverlaySurface::waitForUnmount() { return m_window->endOfFrame(); }

// The registry name depends on the overlay as well as the key, and must be built by the same
// function that expandAudio() or expandVideo() unregisters with, or the player is not found.
void FloatingOverlaySurface::disposePlayer(const QString& mediaKey)
{
    if (m_host)
        m_host->disposePlayer(m_overlay == Overlay::video ? floatingVideoPlayerName(mediaKey)
                                                          : audioMiniPlayerName(mediaKey));
}

FloatingPipVideo::FloatingPipVideo(QPointer<FloatingVideoHost> host, QPointer<OverlayPlaybackHost> overlay)
    : m_host(std::move(host))
    , m_overlay(std::move(overlay))
{
}

// A missing host reads as no floating video.
std::optional<MiniVideoPlayerState> FloatingPipVideo::state() const
{
    return m_host ? m_host->state() : std::nullopt;
}

void FloatingPipVideo::setState(std::optional<MiniVideoPlayerState> state)
{
    if (m_host)
        m_host->setState(std::move(state));
}

void FloatingPipVideo::claimSurface(PlaybackSurfaceKind kind, const QString& mediaKey)
{
    if (m_host)
        m_host->claimSurface(kind, mediaKey);
}

void FloatingPipVideo::releaseSurface(PlaybackSurfaceKind kind, const QString& mediaKey)
{
    if (m_host)
        m_host->releaseSurface(kind, mediaKey);
}

// The state passed in is ignored: the overlay's host closes whatever it holds at that moment.
QCoro::Task<> FloatingPipVideo::close(MiniVideoPlayerState)
{
    const QPointer<OverlayPlaybackHost> overlay = m_overlay;
    if (overlay) {
        auto closing = overlay->close();
        co_await std::move(closing);
    }
}

// Finishes without opening anything when the host is gone; the state, with its player, is then
// simply dropped.
QCoro::Task<> FloatingPipVideo::openPlayerScreen(MiniVideoPlayerState state, bool playing)
{
    const QPointer<FloatingVideoHost> host = m_host;
    if (host) {
        auto opening = host->openFullPlayer(std::move(state), playing);
        co_await std::move(opening);
    }
}

FloatingPipPlayers::FloatingPipPlayers(QPointer<FloatingVideoHost> host, std::shared_ptr<PlayerFactory> players,
                                       std::shared_ptr<PlayerSettings> settings)
    : m_host(std::move(host))
    , m_players(std::move(players))
    , m_settings(std::move(settings))
{
}

// The setting is read at each call, so a change reaches the next player made and not those already
// running. The new player is not registered here; that takes a registerPlayer() call.
std::shared_ptr<PipPlayer> FloatingPipPlayers::create() { return m_players->create(hardwareDecodeEnabled()); }

bool FloatingPipPlayers::hardwareDecodeEnabled() const { return m_settings->hardwareDecodeEnabled(); }

void FloatingPipPlayers::registerPlayer(const QString& name, std::shared_ptr<PipPlayer> player)
{
    if (m_host)
        m_host->registerPlayer(name, std::move(player));
}

void FloatingPipPlayers::unregisterPlayer(const QString& name)
{
    if (m_host)
        m_host->unregisterPlayer(name);
}

void FloatingPipPlayers::disposePlayer(const QString& name)
{
    if (m_host)
        m_host->disposePlayer(name);
}

// Works on the object itself and leaves the registry untouched, unlike disposePlayer(), which goes
// by name. A player that is not a MediaPlayer is left as it is.
void FloatingPipPlayers::dispose(PipPlayer& player)
{
    if (auto* media = qobject_cast<MediaPlayer*>(&player))
        media->dispose();
}

DesktopPipMainWindow::DesktopPipMainWindow(std::shared_ptr<PlayerHostWindow> window,
                                           std::shared_ptr<TimerSource> timers)
    : m_window(std::move(window))
    , m_timers(std::move(timers))
{
}

QCoro::Task<> DesktopPipMainWindow::show() { return m_window->show(); }

QCoro::Task<> DesktopPipMainWindow::endOfFrame() { return m_window->endOfFrame(); }

QCoro::Task<> DesktopPipMainWindow::wait(std::chrono::milliseconds delay) { return m_timers->delay(delay); }

} // namespace korvel
