#include "features/shell/presentation/desktop_pip_host.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/shell/presentation/overlay_playback_host.h"

#include <QDir>

namespace korvel {

namespace {

bool boundTo(const std::optional<MiniVideoPlayerState>& state, const QString& sessionId)
{
    return state && state->pipSessionId == sessionId;
}

QString sourcePathOf(const DownloadEntity& download) { return QDir(download.savePath).filePath(download.filename); }

} // namespace

DesktopPipHost::DesktopPipHost(std::shared_ptr<DesktopPipWindow> window, std::shared_ptr<PipFloatingVideo> video,
                               std::shared_ptr<PipPlayers> players, std::shared_ptr<PipMainWindow> mainWindow,
                               std::shared_ptr<OverlayPlayQueue> queue, QObject* parent)
    : QObject(parent)
    , m_window(requiredPort(std::move(window), "DesktopPipHost", "DesktopPipWindow"))
    , m_video(requiredPort(std::move(video), "DesktopPipHost", "PipFloatingVideo"))
    , m_players(requiredPort(std::move(players), "DesktopPipHost", "PipPlayers"))
    , m_mainWindow(requiredPort(std::move(mainWindow), "DesktopPipHost", "PipMainWindow"))
    , m_queue(requiredPort(std::move(queue), "DesktopPipHost", "OverlayPlayQueue"))
{
}

QCoro::Task<> DesktopPipHost::togglePip()
{
    if (m_window->isActive()) {
        auto ending = m_window->requestTerminal();
        co_await std::move(ending);
        co_return;
    }
    const std::optional<MiniVideoPlayerState> state = m_video->state();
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
    request.hardwareDecode = m_players->hardwareDecodeEnabled();
    request.labels = desktopPipLabels();
    return request;
}

QCoro::Task<> DesktopPipHost::beginEntry(MiniVideoPlayerState state)
{
    if (m_entering || m_window->isActive())
        co_return;
    const Lifetime life(this);
    bool wasPlaying = false;
    const Caught<DesktopPipLaunchRequest> request = runCatchingSync([&] { return createRequest(state); });
    std::exception_ptr failure = request.exceptionOrNull();
    if (request.isSuccess()) {
        wasPlaying = request.dataOrThrow().playing;
        auto opening = openWindow(state, request.dataOrThrow());
        const Caught<void> opened = co_await caught(std::move(opening));
        failure = opened.exceptionOrNull();
    }
    if (!life)
        co_return;
    if (failure) {
        if (!isDesktopPipStartupCancelled(failure))
            appLogger().error(QStringLiteral("Desktop PiP entry failed"), LogError(failure));
        // Playback comes back into the floating video when it still holds this player.
        const std::optional<MiniVideoPlayerState> current = m_video->state();
        if (current && current->player == state.player) {
            m_video->claimSurface(PlaybackSurfaceKind::miniPlayer, state.mediaKey);
            MiniVideoPlayerState unbound = *current;
            unbound.pipSessionId.reset();
            m_video->setState(unbound);
            if (wasPlaying)
                detach(state.player->play(), this);
        }
    }
    m_entering = false;
}

QCoro::Task<> DesktopPipHost::openWindow(MiniVideoPlayerState state, DesktopPipLaunchRequest request)
{
    const Lifetime life(this);
    m_entering = true;
    m_video->claimSurface(PlaybackSurfaceKind::pictureInPicture, state.mediaKey);
    MiniVideoPlayerState bound = state;
    bound.pipSessionId = request.sessionId;
    m_video->setState(bound);
    auto pausing = state.player->pause();
    co_await std::move(pausing);
    if (!life)
        co_return;
    auto opening = m_window->open(request);
    co_await std::move(opening);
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
    const std::optional<MiniVideoPlayerState> bound = m_video->state();
    if (m_advancing || !boundTo(bound, state.sessionId))
        co_return;
    const Lifetime life(this);
    m_advancing = true;
    const std::shared_ptr<OverlayPlayQueue> queue = m_queue;
    const std::optional<qint64> previous = queue->currentId();
    try {
        queue->markPlaybackEnded(bound->download.id);
        const std::optional<DownloadEntity> next = queue->next();
        if (next) {
            auto routing = queue->routeToActiveOverlay(*next);
            const PlaybackSurfaceRouteOutcome outcome = co_await std::move(routing);
            if (!life)
                co_return;
            if (!routeTookPlace(outcome)) {
                rollBackPlaybackQueue(*queue, next->id, previous);
                appLogger().warning(QStringLiteral("Cannot advance desktop PiP queue to ") + next->filename
                                    + QStringLiteral(": ") + playbackSurfaceRouteOutcomeName(outcome));
            }
        }
    } catch (...) {
        if (!life)
            co_return;
        appLogger().error(QStringLiteral("Cannot advance desktop PiP playback queue"), LogError(std::current_exception()));
    }
    if (life)
        m_advancing = false;
}

QCoro::Task<> DesktopPipHost::applyStatePaused(std::shared_ptr<PipPlayer> player, DesktopPipPlaybackState state)
{
    const std::shared_ptr<PipMainWindow> mainWindow = m_mainWindow;
    auto wait = [mainWindow](std::chrono::milliseconds delay) { return mainWindow->wait(delay); };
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
        m_players->unregisterPlayer(floatingVideoPlayerName(bound.mediaKey));
        m_players->dispose(*bound.player);
    } catch (...) {
        const QString text = errorText(std::current_exception());
        if (!isDisposedPlayerError(text))
            appLogger().warning(QStringLiteral("Cannot dispose retained desktop PiP host player: ") + text);
    }
    const std::shared_ptr<PipPlayers> players = m_players;
    std::shared_ptr<PipPlayer> fresh = players->create();
    auto opening = openFresh(fresh, bound, audio, subtitle, state);
    const Caught<void> opened = co_await caught(std::move(opening));
    if (opened.isFailure()) {
        try {
            players->dispose(*fresh);
        } catch (...) {
        }
        std::rethrow_exception(opened.exceptionOrNull());
    }
    MiniVideoPlayerState restored = bound;
    restored.player = fresh;
    restored.startPositionMs = state.positionMs;
    restored.pipSessionId = state.sessionId;
    co_return restored;
}

QCoro::Task<> DesktopPipHost::openFresh(std::shared_ptr<PipPlayer> fresh, MiniVideoPlayerState bound, PipTrack audio,
                                        PipTrack subtitle, DesktopPipPlaybackState state)
{
    const Lifetime life(this);
    const std::shared_ptr<PipPlayers> players = m_players;
    auto opening = fresh->open(sourcePathOf(bound.download));
    co_await std::move(opening);
    auto selecting = selectDesktopPipTracks(fresh, audio, subtitle);
    co_await std::move(selecting);
    if (!life)
        throw StateError(QStringLiteral("The main window's player host is gone"));
    auto applying = applyStatePaused(fresh, state);
    co_await std::move(applying);
    players->registerPlayer(floatingVideoPlayerName(bound.mediaKey), fresh);
}

QCoro::Task<std::optional<MiniVideoPlayerState>> DesktopPipHost::materializeInShownWindow(MiniVideoPlayerState bound,
                                                                                         DesktopPipPlaybackState state)
{
    const Lifetime life(this);
    const std::shared_ptr<PipMainWindow> mainWindow = m_mainWindow;
    auto showing = mainWindow->show();
    co_await std::move(showing);
    auto frame = mainWindow->endOfFrame();
    co_await std::move(frame);
    if (!life)
        co_return std::nullopt;
    auto materializing = materialize(std::move(bound), state);
    MiniVideoPlayerState restored = co_await std::move(materializing);
    if (!life)
        co_return std::nullopt;
    co_return restored;
}

// The window is shown and drawn before the new player exists, and playback
// resumes only once the overlay is mounted.
QCoro::Task<> DesktopPipHost::restoreOverlay(MiniVideoPlayerState bound, DesktopPipPlaybackState state)
{
    const Lifetime life(this);
    auto materializing = materializeInShownWindow(std::move(bound), state);
    std::optional<MiniVideoPlayerState> restored = co_await std::move(materializing);
    if (!life || !restored)
        co_return;
    m_video->claimSurface(PlaybackSurfaceKind::miniPlayer, restored->mediaKey);
    restored->startPositionMs = state.positionMs;
    restored->pipSessionId.reset();
    m_video->setState(*restored);
    auto frame = m_mainWindow->endOfFrame();
    co_await std::move(frame);
    if (!life || !state.playing)
        co_return;
    // A new session may have taken the video meanwhile: its host player stays paused.
    const std::optional<MiniVideoPlayerState> now = m_video->state();
    if (now && now->player == restored->player && !now->pipSessionId) {
        auto playing = restored->player->play();
        co_await std::move(playing);
    }
}

QCoro::Task<> DesktopPipHost::openPlayer(MiniVideoPlayerState bound, DesktopPipPlaybackState state)
{
    const Lifetime life(this);
    auto materializing = materializeInShownWindow(std::move(bound), state);
    std::optional<MiniVideoPlayerState> restored = co_await std::move(materializing);
    if (!life || !restored)
        co_return;
    // The player moves to the full player screen.
    m_players->unregisterPlayer(floatingVideoPlayerName(restored->mediaKey));
    m_video->claimSurface(PlaybackSurfaceKind::expanded, restored->mediaKey);
    m_video->setState(std::nullopt);
    const std::shared_ptr<PipMainWindow> mainWindow = m_mainWindow;
    auto opening = m_video->openPlayerScreen(*restored, state.playing);
    co_await std::move(opening);
    auto frame = mainWindow->endOfFrame();
    co_await std::move(frame);
}

QCoro::Task<> DesktopPipHost::handleEvent(DesktopPipEvent event)
{
    const Lifetime life(this);
    const std::shared_ptr<DesktopPipWindow> window = m_window;
    const QString sessionId = event.state.sessionId;
    const std::optional<MiniVideoPlayerState> seen = m_video->state();
    if (!boundTo(seen, sessionId)) {
        appLogger().warning(QStringLiteral("Ignoring stale desktop PiP terminal event: session=") + sessionId);
    } else {
        bool failed = false;
        try {
            switch (event.action) {
            case DesktopPipExitAction::close: {
                auto applying = applyStatePaused(seen->player, event.state);
                co_await std::move(applying);
                if (life) {
                    auto closing = m_video->close(*seen);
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
        if (failed && life) {
            auto discarding = discardFailedReturn(seen, sessionId);
            co_await std::move(discarding);
        }
    }
    // The session ends whatever happened above.
    window->completeTerminal(sessionId);
}

QCoro::Task<> DesktopPipHost::discardFailedReturn(std::optional<MiniVideoPlayerState> seen, QString sessionId)
{
    if (!seen || !boundTo(m_video->state(), sessionId))
        co_return;
    const Lifetime life(this);
    const std::shared_ptr<PipPlayers> players = m_players;
    m_video->setState(std::nullopt);
    m_video->releaseSurface(PlaybackSurfaceKind::pictureInPicture, seen->mediaKey);
    auto frame = m_mainWindow->endOfFrame();
    co_await std::move(frame);
    if (life)
        players->disposePlayer(floatingVideoPlayerName(seen->mediaKey));
}

} // namespace korvel
