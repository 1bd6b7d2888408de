#include "features/shell/presentation/desktop_pip_host.h"

#include "core/errors/app_exception.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"

#include <QDir>

namespace korvel {

namespace {

bool boundTo(const std::optional<MiniVideoPlayerState>& state, const QString& sessionId)
{
    return state && state->pipSessionId == sessionId;
}

QString sourcePathOf(const DownloadEntity& download) { return QDir(download.savePath).filePath(download.filename); }

bool isStartupCancelled(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DesktopPipStartupCancelledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

DesktopPipHost::DesktopPipHost(std::shared_ptr<DesktopPipWindow> window, DesktopPipHostServices services,
                               QObject* parent)
    : QObject(parent)
    , m_window(std::move(window))
    , m_services(std::move(services))
{
}

std::optional<MiniVideoPlayerState> DesktopPipHost::floatingVideo() const
{
    return m_services.floatingVideo ? m_services.floatingVideo() : std::nullopt;
}

void DesktopPipHost::setFloatingVideo(std::optional<MiniVideoPlayerState> state)
{
    if (m_services.setFloatingVideo)
        m_services.setFloatingVideo(std::move(state));
}

void DesktopPipHost::claim(PlaybackSurfaceKind kind, const QString& mediaKey)
{
    if (m_services.claimSurface)
        m_services.claimSurface(kind, mediaKey);
}

QCoro::Task<> DesktopPipHost::togglePip()
{
    if (m_window->isActive()) {
        auto ending = m_window->requestTerminal();
        co_await std::move(ending);
        co_return;
    }
    const std::optional<MiniVideoPlayerState> state = floatingVideo();
    if (state && !state->pipSessionId) {
        auto entering = beginEntry(*state);
        co_await std::move(entering);
    }
}

DesktopPipLaunchRequest DesktopPipHost::createRequest(const MiniVideoPlayerState& state) const
{
    DesktopPipLaunchRequest request;
    const PipPlayer& player = *state.player;
    request.audioTrack = player.audioTrack();
    request.subtitleTrack = player.subtitleTrack();
    request.positionMs = player.positionMs();
    request.playing = player.playing();
    request.volume = player.volume();
    request.rate = player.rate();
    request.sessionId = m_window->createSessionId();
    request.sourcePath = sourcePathOf(state.download);
    request.fileName = state.download.filename;
    request.hardwareDecode = m_services.hardwareDecodeEnabled && m_services.hardwareDecodeEnabled();
    request.labels = desktopPipLabels();
    return request;
}

QCoro::Task<> DesktopPipHost::beginEntry(MiniVideoPlayerState state)
{
    if (m_entering || m_window->isActive())
        co_return;
    QPointer<DesktopPipHost> self(this);
    bool wasPlaying = false;
    std::exception_ptr failure;
    try {
        const DesktopPipLaunchRequest request = createRequest(state);
        wasPlaying = request.playing;
        m_entering = true;
        claim(PlaybackSurfaceKind::pictureInPicture, state.mediaKey);
        MiniVideoPlayerState bound = state;
        bound.pipSessionId = request.sessionId;
        setFloatingVideo(bound);
        auto pausing = state.player->pause();
        co_await std::move(pausing);
        auto opening = m_window->open(request);
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (!isStartupCancelled(failure))
            appLogger().error(QStringLiteral("Desktop PiP entry failed"), LogError(failure));
        // Playback comes back into the floating video when it still holds this player.
        const std::optional<MiniVideoPlayerState> current = floatingVideo();
        if (current && current->player == state.player) {
            claim(PlaybackSurfaceKind::miniPlayer, state.mediaKey);
            MiniVideoPlayerState unbound = *current;
            unbound.pipSessionId.reset();
            setFloatingVideo(unbound);
            if (wasPlaying)
                detach(state.player->play(), this);
        }
    }
    m_entering = false;
}

void DesktopPipHost::handleState(const DesktopPipPlaybackState& state)
{
    if (state.sessionId != m_lastSessionId) {
        m_lastSessionId = state.sessionId;
        m_gate.reset();
    }
    if (m_gate.accept(state.completed))
        detach(advanceQueue(state), this);
}

QCoro::Task<> DesktopPipHost::advanceQueue(DesktopPipPlaybackState state)
{
    const std::optional<MiniVideoPlayerState> bound = floatingVideo();
    if (m_advancing || !boundTo(bound, state.sessionId))
        co_return;
    QPointer<DesktopPipHost> self(this);
    m_advancing = true;
    const OverlayPlaybackServices& queue = m_services.queue;
    const std::optional<qint64> previous = queue.queueCurrentId ? queue.queueCurrentId() : std::nullopt;
    try {
        if (queue.markPlaybackEnded)
            queue.markPlaybackEnded(bound->download.id);
        const std::optional<DownloadEntity> next = queue.nextInQueue ? queue.nextInQueue() : std::nullopt;
        if (next && queue.routeToActiveOverlay) {
            auto routing = queue.routeToActiveOverlay(*next);
            const PlaybackSurfaceRouteOutcome outcome = co_await std::move(routing);
            if (!self)
                co_return;
            if (!routeTookPlace(outcome)) {
                rollBackPlaybackQueue(queue, next->id, previous);
                appLogger().warning(QStringLiteral("Cannot advance desktop PiP queue to ") + next->filename
                                    + QStringLiteral(": ") + playbackSurfaceRouteOutcomeName(outcome));
            }
        }
    } catch (...) {
        if (!self)
            co_return;
        appLogger().error(QStringLiteral("Cannot advance desktop PiP playback queue"), LogError(std::current_exception()));
    }
    if (self)
        m_advancing = false;
}

QCoro::Task<> DesktopPipHost::applyStatePaused(std::shared_ptr<PipPlayer> player, DesktopPipPlaybackState state)
{
    const auto wait = m_services.wait;
    auto volume = player->setVolume(state.volume);
    co_await std::move(volume);
    auto rate = player->setRate(state.rate);
    co_await std::move(rate);
    auto settling = settleDesktopPipSeek(player, state.positionMs, wait);
    if (!co_await std::move(settling))
        throw StateError(QStringLiteral("Desktop PiP host seek did not settle at %1ms").arg(state.positionMs));
    auto pausing = player->pause();
    co_await std::move(pausing);
}

QCoro::Task<MiniVideoPlayerState> DesktopPipHost::materialize(MiniVideoPlayerState bound, DesktopPipPlaybackState state)
{
    // The player that stayed behind during the session is replaced by a fresh one.
    PipTrack audio;
    PipTrack subtitle{QStringLiteral("no"), false};
    try {
        audio = bound.player->audioTrack();
        subtitle = bound.player->subtitleTrack();
    } catch (...) {
        audio = PipTrack{};
        subtitle = PipTrack{QStringLiteral("no"), false};
        const QString text = errorText(std::current_exception());
        if (!isDisposedPlayerError(text))
            appLogger().warning(QStringLiteral("Cannot snapshot retained desktop PiP tracks: ") + text);
    }
    try {
        if (m_services.unregisterPlayer)
            m_services.unregisterPlayer(floatingVideoPlayerName(bound.mediaKey));
        if (m_services.dispose)
            m_services.dispose(*bound.player);
    } catch (...) {
        const QString text = errorText(std::current_exception());
        if (!isDisposedPlayerError(text))
            appLogger().warning(QStringLiteral("Cannot dispose retained desktop PiP host player: ") + text);
    }
    QPointer<DesktopPipHost> self(this);
    const DesktopPipHostServices services = m_services;
    std::shared_ptr<PipPlayer> fresh = services.createPlayer();
    std::exception_ptr failure;
    try {
        auto opening = fresh->open(sourcePathOf(bound.download));
        co_await std::move(opening);
        auto selecting = selectDesktopPipTracks(fresh, audio, subtitle);
        co_await std::move(selecting);
        if (!self)
            throw StateError(QStringLiteral("The main window's player host is gone"));
        auto applying = applyStatePaused(fresh, state);
        co_await std::move(applying);
        if (services.registerPlayer)
            services.registerPlayer(floatingVideoPlayerName(bound.mediaKey), fresh);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (services.dispose) {
            try {
                services.dispose(*fresh);
            } catch (...) {
            }
        }
        std::rethrow_exception(failure);
    }
    MiniVideoPlayerState restored = bound;
    restored.player = fresh;
    restored.startPositionMs = state.positionMs;
    restored.pipSessionId = state.sessionId;
    co_return restored;
}

QCoro::Task<> DesktopPipHost::prepareMainWindow()
{
    if (m_services.showMainWindow) {
        auto showing = m_services.showMainWindow();
        co_await std::move(showing);
    }
    if (m_services.endOfFrame) {
        auto frame = m_services.endOfFrame();
        co_await std::move(frame);
    }
}

// The window is shown and drawn before the new player exists, and playback
// resumes only once the overlay is mounted.
QCoro::Task<> DesktopPipHost::restoreOverlay(MiniVideoPlayerState bound, DesktopPipPlaybackState state)
{
    QPointer<DesktopPipHost> self(this);
    auto preparing = prepareMainWindow();
    co_await std::move(preparing);
    if (!self)
        co_return;
    auto materializing = materialize(std::move(bound), state);
    MiniVideoPlayerState restored = co_await std::move(materializing);
    if (!self)
        co_return;
    claim(PlaybackSurfaceKind::miniPlayer, restored.mediaKey);
    restored.startPositionMs = state.positionMs;
    restored.pipSessionId.reset();
    setFloatingVideo(restored);
    if (m_services.endOfFrame) {
        auto frame = m_services.endOfFrame();
        co_await std::move(frame);
    }
    if (!self || !state.playing)
        co_return;
    // A new session may have taken the video meanwhile: its host player stays paused.
    const std::optional<MiniVideoPlayerState> now = floatingVideo();
    if (now && now->player == restored.player && !now->pipSessionId) {
        auto playing = restored.player->play();
        co_await std::move(playing);
    }
}

QCoro::Task<> DesktopPipHost::openPlayer(MiniVideoPlayerState bound, DesktopPipPlaybackState state)
{
    QPointer<DesktopPipHost> self(this);
    auto preparing = prepareMainWindow();
    co_await std::move(preparing);
    if (!self)
        co_return;
    auto materializing = materialize(std::move(bound), state);
    MiniVideoPlayerState restored = co_await std::move(materializing);
    if (!self)
        co_return;
    // The player moves to the full player screen.
    if (m_services.unregisterPlayer)
        m_services.unregisterPlayer(floatingVideoPlayerName(restored.mediaKey));
    claim(PlaybackSurfaceKind::expanded, restored.mediaKey);
    setFloatingVideo(std::nullopt);
    if (m_services.openPlayerScreen) {
        auto opening = m_services.openPlayerScreen(restored, state.playing);
        co_await std::move(opening);
    }
    if (m_services.endOfFrame) {
        auto frame = m_services.endOfFrame();
        co_await std::move(frame);
    }
}

QCoro::Task<> DesktopPipHost::handleEvent(DesktopPipEvent event)
{
    QPointer<DesktopPipHost> self(this);
    const std::shared_ptr<DesktopPipWindow> window = m_window;
    const QString sessionId = event.state.sessionId;
    const std::optional<MiniVideoPlayerState> seen = floatingVideo();
    if (!boundTo(seen, sessionId)) {
        appLogger().warning(QStringLiteral("Ignoring stale desktop PiP terminal event: session=") + sessionId);
    } else {
        bool failed = false;
        try {
            switch (event.action) {
            case DesktopPipExitAction::close: {
                auto applying = applyStatePaused(seen->player, event.state);
                co_await std::move(applying);
                if (self && m_services.closeMiniVideoPlayer) {
                    auto closing = m_services.closeMiniVideoPlayer(*seen);
                    co_await std::move(closing);
                }
                break;
            }
            case DesktopPipExitAction::openPlayer: {
                auto opening = openPlayer(*seen, event.state);
                co_await std::move(opening);
                break;
            }
            case DesktopPipExitAction::restoreOverlay: {
                auto restoring = restoreOverlay(*seen, event.state);
                co_await std::move(restoring);
                break;
            }
            }
        } catch (...) {
            failed = true;
            appLogger().error(QStringLiteral("Desktop PiP terminal handoff failed: session=") + sessionId,
                              LogError(std::current_exception()));
        }
        if (failed && self) {
            auto discarding = discardFailedReturn(seen, sessionId);
            co_await std::move(discarding);
        }
    }
    // The session ends whatever happened above.
    window->completeTerminal(sessionId);
}

QCoro::Task<> DesktopPipHost::discardFailedReturn(std::optional<MiniVideoPlayerState> seen, QString sessionId)
{
    if (!seen || !boundTo(floatingVideo(), sessionId))
        co_return;
    QPointer<DesktopPipHost> self(this);
    setFloatingVideo(std::nullopt);
    if (m_services.releaseSurface)
        m_services.releaseSurface(PlaybackSurfaceKind::pictureInPicture, seen->mediaKey);
    if (m_services.endOfFrame) {
        auto frame = m_services.endOfFrame();
        co_await std::move(frame);
    }
    if (self && m_services.disposePlayer)
        m_services.disposePlayer(floatingVideoPlayerName(seen->mediaKey));
}

} // namespace korvel
