#include "features/shell/presentation/desktop_pip_host.h"

#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "features/downloads/domain/entities/domain_errors.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"

#include <QDir>
#include <cstdlib>

namespace korvel {

namespace {

constexpr int seekAttempts = 3;
constexpr qint64 seekToleranceMs = 800;
constexpr auto seekSettleWait = std::chrono::milliseconds(90);

QString playerName(const QString& mediaKey) { return QStringLiteral("pip_video_") + mediaKey; }

bool boundTo(const std::optional<MiniVideoPlayerState>& state, const QString& sessionId)
{
    return state && state->pipSessionId == sessionId;
}

// The remembered track, or automatic when the reopened file has no track of that id.
PipTrack returnTrack(const PipTrack& remembered, const QStringList& available)
{
    if (remembered.isUri || remembered.id == QLatin1String("no"))
        return remembered;
    if (remembered.id == QLatin1String("auto") || !available.contains(remembered.id))
        return PipTrack{};
    return remembered;
}

QString sourcePathOf(const DownloadEntity& download) { return QDir(download.savePath).filePath(download.filename); }

} // namespace

QMap<QString, QString> desktopPipLabels()
{
    return {{QStringLiteral("backToApp"), AppLocalizations::tr(QStringLiteral("player.pip.backToApp"))},
            {QStringLiteral("openPlayer"), AppLocalizations::tr(QStringLiteral("keyboard.openPlayer"))},
            {QStringLiteral("close"), AppLocalizations::tr(QStringLiteral("common.close"))},
            {QStringLiteral("openFailed"), AppLocalizations::tr(QStringLiteral("player.pip.openFailed"))}};
}

QCoro::Task<bool> settleDesktopPipSeek(std::shared_ptr<PipPlayer> player, qint64 targetMs,
                                       std::function<QCoro::Task<>(std::chrono::milliseconds)> wait)
{
    bool settled = targetMs == 0;
    for (int attempt = 0; !settled && attempt < seekAttempts; ++attempt) {
        auto seeking = player->seek(targetMs);
        co_await std::move(seeking);
        if (wait) {
            auto waiting = wait(seekSettleWait);
            co_await std::move(waiting);
        }
        settled = std::abs(player->positionMs() - targetMs) <= seekToleranceMs;
    }
    co_return settled;
}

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
        if (!self)
            co_return;
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const DesktopPipStartupCancelledException&) {
        } catch (...) {
            appLogger().error(QStringLiteral("Desktop PiP entry failed"), LogError(std::current_exception()));
        }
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
    if (self)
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
            const OverlayRouteOutcome outcome = co_await std::move(routing);
            if (!self)
                co_return;
            if (outcome != OverlayRouteOutcome::routed && outcome != OverlayRouteOutcome::superseded) {
                rollBackPlaybackQueue(queue, next->id, previous);
                appLogger().warning(QStringLiteral("Cannot advance desktop PiP queue to ") + next->filename
                                    + QStringLiteral(": ") + overlayRouteOutcomeName(outcome));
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
    auto volume = player->setVolume(state.volume);
    co_await std::move(volume);
    auto rate = player->setRate(state.rate);
    co_await std::move(rate);
    auto settling = settleDesktopPipSeek(player, state.positionMs, m_services.wait);
    if (!co_await std::move(settling))
        throw StateError(QStringLiteral("Desktop PiP host seek did not settle at %1ms").arg(state.positionMs));
    auto pausing = player->pause();
    co_await std::move(pausing);
}

QCoro::Task<> DesktopPipHost::selectReturnTracks(std::shared_ptr<PipPlayer> player, PipTrack audio, PipTrack subtitle)
{
    auto audioSelecting = player->selectAudioTrack(returnTrack(audio, player->audioTrackIds()));
    co_await std::move(audioSelecting);
    auto subtitleSelecting = player->selectSubtitleTrack(returnTrack(subtitle, player->subtitleTrackIds()));
    co_await std::move(subtitleSelecting);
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
            m_services.unregisterPlayer(playerName(bound.mediaKey));
        if (m_services.dispose)
            m_services.dispose(*bound.player);
    } catch (...) {
        const QString text = errorText(std::current_exception());
        if (!isDisposedPlayerError(text))
            appLogger().warning(QStringLiteral("Cannot dispose retained desktop PiP host player: ") + text);
    }
    std::shared_ptr<PipPlayer> fresh = m_services.createPlayer();
    try {
        auto opening = fresh->open(sourcePathOf(bound.download));
        co_await std::move(opening);
        auto selecting = selectReturnTracks(fresh, audio, subtitle);
        co_await std::move(selecting);
        auto applying = applyStatePaused(fresh, state);
        co_await std::move(applying);
        if (m_services.registerPlayer)
            m_services.registerPlayer(playerName(bound.mediaKey), fresh);
    } catch (...) {
        if (m_services.dispose) {
            try {
                m_services.dispose(*fresh);
            } catch (...) {
            }
        }
        throw;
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
    auto preparing = prepareMainWindow();
    co_await std::move(preparing);
    auto materializing = materialize(std::move(bound), state);
    MiniVideoPlayerState restored = co_await std::move(materializing);
    claim(PlaybackSurfaceKind::miniPlayer, restored.mediaKey);
    restored.startPositionMs = state.positionMs;
    restored.pipSessionId.reset();
    setFloatingVideo(restored);
    if (m_services.endOfFrame) {
        auto frame = m_services.endOfFrame();
        co_await std::move(frame);
    }
    if (state.playing) {
        auto playing = restored.player->play();
        co_await std::move(playing);
    }
}

QCoro::Task<> DesktopPipHost::openPlayer(MiniVideoPlayerState bound, DesktopPipPlaybackState state)
{
    QPointer<DesktopPipHost> self(this);
    auto preparing = prepareMainWindow();
    co_await std::move(preparing);
    auto materializing = materialize(std::move(bound), state);
    MiniVideoPlayerState restored = co_await std::move(materializing);
    if (!self)
        co_return;
    // The player moves to the full player screen.
    if (m_services.unregisterPlayer)
        m_services.unregisterPlayer(playerName(restored.mediaKey));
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
        m_services.disposePlayer(playerName(seen->mediaKey));
}

} // namespace korvel
