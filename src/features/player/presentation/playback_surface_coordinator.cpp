#include "features/player/presentation/playback_surface_coordinator.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/files/file_utils.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/playback_state/playback_queue_notifier.h"
#include "features/player/data/mpv_player.h"
#include "features/player/presentation/desktop_pip_window_service.h"
#include "features/player/presentation/floating_video_host.h"

#include <QDir>
#include <chrono>

namespace korvel {

PlaybackSurfaceCoordinator::PlaybackSurfaceCoordinator(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {}

QCoro::Task<PlaybackSurfaceRouteOutcome>
PlaybackSurfaceCoordinator::routeToActiveOverlay(DownloadEntity download, bool restartIfSame) {
    FloatingVideoHost* floating = m_services.floating;
    if (!floating || !PlaybackQueueNotifier::isPlayable(download))
        co_return PlaybackSurfaceRouteOutcome::unavailable;
    const quint64 generation = ++m_generation;
    if (FileUtils::isAudioFile(download.filename)) {
        auto routing = routeAudio(std::move(download), restartIfSame, generation);
        co_return co_await std::move(routing);
    }
    const std::optional<MiniVideoPlayerState> current = floating->state();
    const bool same = current && current->download.id == download.id;
    if (same && !restartIfSame)
        co_return PlaybackSurfaceRouteOutcome::routed;
    std::optional<qint64> resume;
    if (!same && m_services.resumePositionMs)
        resume = m_services.resumePositionMs(download.id);
    const qint64 startMs = resume.value_or(0);
    DesktopPipWindowService* window = m_services.window;
    if (window && window->isActive()) {
        // A session that is starting or handing back takes no new file.
        if (window->phase() != DesktopPipSessionPhase::active || !current || !current->pipSessionId)
            co_return PlaybackSurfaceRouteOutcome::unavailable;
        auto replacing = replaceInWindow(*current, std::move(download), startMs, generation);
        co_return co_await std::move(replacing);
    }
    auto opening = openFloating(std::move(download), startMs, generation);
    co_return co_await std::move(opening);
}

QCoro::Task<PlaybackSurfaceRouteOutcome>
PlaybackSurfaceCoordinator::routeAudio(DownloadEntity download, bool restartIfSame, quint64 generation) {
    QPointer<PlaybackSurfaceCoordinator> self(this);
    const std::optional<MiniPlayerState> current = m_services.floating->audioState();
    if (current && current->download.id == download.id) {
        // The song already in the mini player only plays on, or starts over.
        if (restartIfSame) {
            auto seeking = current->player->seek(0);
            co_await std::move(seeking);
        }
        auto playing = current->player->play();
        co_await std::move(playing);
        co_return PlaybackSurfaceRouteOutcome::routed;
    }
    DesktopPipWindowService* window = m_services.window;
    if (window && window->isActive()) {
        if (window->phase() != DesktopPipSessionPhase::active)
            co_return PlaybackSurfaceRouteOutcome::unavailable;
        // The window hands its video back first; the audio then takes its place.
        auto ending = endWindowSession();
        const bool ended = co_await std::move(ending);
        if (!self || generation != m_generation)
            co_return PlaybackSurfaceRouteOutcome::superseded;
        if (!ended)
            co_return PlaybackSurfaceRouteOutcome::failed;
    }
    std::optional<qint64> resume;
    if (m_services.resumePositionMs)
        resume = m_services.resumePositionMs(download.id);
    const QString fileName = download.filename;
    auto showing = showOn(
        QStringLiteral("the audio mini player"), fileName,
        m_services.floating->playAudio(std::move(download), resume.value_or(0), stillCurrent(generation)));
    co_return co_await std::move(showing);
}

std::function<bool()> PlaybackSurfaceCoordinator::stillCurrent(quint64 generation) const {
    QPointer<const PlaybackSurfaceCoordinator> self(this);
    return [self, generation] { return self && self->m_generation == generation; };
}

QCoro::Task<PlaybackSurfaceRouteOutcome> PlaybackSurfaceCoordinator::showOn(QString surface, QString fileName,
                                                                            QCoro::Task<bool> showing) {
    bool shown = false;
    std::exception_ptr failure;
    try {
        shown = co_await std::move(showing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        appLogger().warning(QStringLiteral("Cannot play ") + fileName + QStringLiteral(" in ") + surface +
                            QStringLiteral(": ") + errorText(failure));
        co_return PlaybackSurfaceRouteOutcome::failed;
    }
    co_return shown ? PlaybackSurfaceRouteOutcome::routed : PlaybackSurfaceRouteOutcome::superseded;
}

QCoro::Task<bool> PlaybackSurfaceCoordinator::endWindowSession() {
    QPointer<DesktopPipWindowService> window = m_services.window;
    try {
        auto requesting = window->requestTerminal();
        co_await std::move(requesting);
        if (!window)
            co_return false;
        auto idling = window->waitUntilIdle();
        co_await std::move(idling);
    } catch (...) {
        appLogger().warning(QStringLiteral("The desktop PiP window did not end: ") +
                            errorText(std::current_exception()));
    }
    co_return window && !window->isActive();
}

QCoro::Task<PlaybackSurfaceRouteOutcome>
PlaybackSurfaceCoordinator::replaceInWindow(MiniVideoPlayerState bound, DownloadEntity download,
                                            qint64 startMs, quint64 generation) {
    QPointer<PlaybackSurfaceCoordinator> self(this);
    std::exception_ptr failure;
    try {
        const std::optional<DesktopPipLaunchRequest>& current = m_services.window->currentRequest();
        if (!current || current->sessionId != bound.pipSessionId)
            throw StateError(QStringLiteral("No matching active desktop PiP session"));
        // The next file plays on as this one did, with its own tracks.
        DesktopPipLaunchRequest next = current->copyWith(startMs, true);
        next.sourcePath = QDir(download.savePath).filePath(download.filename);
        next.fileName = download.filename;
        next.audioTrack = PipTrack{};
        next.subtitleTrack = PipTrack{QStringLiteral("no")};
        auto replacing = m_services.window->replacePlayback(std::move(next));
        co_await std::move(replacing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        appLogger().warning(QStringLiteral("Cannot play ") + download.filename +
                            QStringLiteral(" in the desktop PiP window: ") + errorText(failure));
        co_return PlaybackSurfaceRouteOutcome::failed;
    }
    if (!self || generation != m_generation || !m_services.floating)
        co_return PlaybackSurfaceRouteOutcome::superseded;
    // The host follows the window's file, so the way back reopens this one.
    FloatingVideoHost* floating = m_services.floating;
    std::optional<MiniVideoPlayerState> state = floating->state();
    if (!state || state->pipSessionId != bound.pipSessionId)
        co_return PlaybackSurfaceRouteOutcome::superseded;
    const std::shared_ptr<PipPlayer> retained =
        floating->registeredPlayer(floatingVideoPlayerName(state->mediaKey));
    floating->unregisterPlayer(floatingVideoPlayerName(state->mediaKey));
    state->download = download;
    state->mediaKey = QString::number(download.id);
    state->startPositionMs = startMs;
    if (retained)
        floating->registerPlayer(floatingVideoPlayerName(state->mediaKey), retained);
    floating->claimSurface(PlaybackSurfaceKind::pictureInPicture, state->mediaKey);
    floating->setState(std::move(state));
    co_return PlaybackSurfaceRouteOutcome::routed;
}

QCoro::Task<PlaybackSurfaceRouteOutcome>
PlaybackSurfaceCoordinator::openFloating(DownloadEntity download, qint64 startMs, quint64 generation) {
    const QString fileName = download.filename;
    auto showing = showOn(QStringLiteral("the floating video"), fileName,
                          m_services.floating->play(std::move(download), startMs, stillCurrent(generation)));
    co_return co_await std::move(showing);
}

} // namespace korvel
