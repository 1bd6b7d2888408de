/*
 * Moves a newly chosen download into the overlay that is already showing instead of opening
 * another one. A request is routed by the overlay found at that moment and then runs through one
 * queue. It either reuses the in-app player, sends a new launch request to the desktop window, or
 * ends that window and continues in the in-app player. The overlay host holds the shared state and
 * is read again after waits, because the overlay, the window or this object can go away during
 * them. Progress of the outgoing media is saved before the switch wherever its duration is known.
 */
#include "features/player/presentation/playback_surface_coordinator.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/files/file_utils.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/playback_state/domain/playback_queue_service.h"
#include "features/playback_state/presentation/playback_surface_session.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/player/presentation/desktop_pip_window_service.h"
#include "features/player/presentation/floating_video_host.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

QString downloadPathOf(const DownloadEntity& download) { return QDir(download.savePath).filePath(download.filename); }

// Where a player stands; a disposed player stands nowhere.
struct PlayerReading {
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    bool playing = false;
};

// Takes position, duration and play state in one go. A disposed player gives the all-zero reading,
// so callers see a duration of 0 and save no progress from it; other errors still reach the
// caller.
PlayerReading readPlayer(const PipPlayer& player)
{
    try {
        return {player.positionMs(), player.durationMs(), player.playing()};
    } catch (...) {
        if (!isDisposedPlayerError(std::current_exception()))
            throw;
    }
    return {};
}

// Turns the disposed-player error into an empty optional, so the caller can put its own default in
// place with value_or. Other exceptions pass through.
template <class Read> std::optional<double> readOrNone(Read read)
{
    try {
        return read();
    } catch (...) {
        if (!isDisposedPlayerError(std::current_exception()))
            throw;
    }
    return std::nullopt;
}

// The order matters: the file is opened first, then the position is set, and play comes last so
// that playback starts at the old spot. A reading of 90000 ms while paused opens, seeks to 90000
// and stays without a play call. If the file no longer exists, the player is left untouched.
QCoro::Task<> reopenAt(QString path, std::shared_ptr<PipPlayer> player, PlayerReading at)
{
    if (!QFileInfo::exists(path))
        co_return;
    auto opening = player->open(path);
    co_await std::move(opening);
    if (at.positionMs > 0) {
        auto seeking = player->seek(at.positionMs);
        co_await std::move(seeking);
    }
    if (at.playing) {
        auto playing = player->play();
        co_await std::move(playing);
    }
}

// The media a failed switch left: back in the same player where it stood.
QCoro::Task<> restorePreviousMedia(QString path, std::shared_ptr<PipPlayer> player, PlayerReading at)
{
    // A failed rollback is only logged here, so the caller can still rethrow the error that made
    // the switch fail rather than this later one.
    auto reopening = reopenAt(std::move(path), std::move(player), at);
    const Caught<void> reopened = co_await caught(std::move(reopening));
    if (reopened.isFailure())
        appLogger().warning(QStringLiteral("Cannot roll back mini player after failed switch: ")
                            + errorText(reopened.exceptionOrNull()));
}

std::optional<qint64> resumePosition(WatchProgressService& progress, qint64 downloadId)
{
    const std::optional<WatchProgress> saved = progress.getProgress(downloadId);
    return saved ? std::optional(saved->positionMs) : std::nullopt;
}

} // namespace

// Checks the services once, at construction. The switch methods rely on this and use progress,
// settings and timers without a null check, while the overlay host and the window are tested again
// where they are used.
PlaybackSurfaceCoordinator::PlaybackSurfaceCoordinator(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    constexpr const char* owner = "PlaybackSurfaceCoordinator";
    if (!m_services.floating)
        throw std::invalid_argument(std::string(owner) + ": the FloatingVideoHost is required");
    if (!m_services.window)
        throw std::invalid_argument(std::string(owner) + ": the DesktopPipWindowService is required");
    requiredPort(m_services.progress, owner, "WatchProgressService");
    requiredPort(m_services.settings, owner, "PlayerSettings");
    requiredPort(m_services.timers, owner, "TimerSource");
}

// Derives the active overlay from the claimed surface plus the window's state. A
// picture-in-picture surface counts as the desktop window only when the video state carries a
// session id and the window is active; otherwise it is treated as the in-app overlay.
PlaybackOverlaySurface PlaybackSurfaceCoordinator::target() const
{
    const FloatingVideoHost* floating = m_services.floating;
    const std::optional<std::pair<PlaybackSurfaceKind, QString>> surface = floating->surface();
    if (!surface)
        return PlaybackOverlaySurface::none;
    if (surface->first == PlaybackSurfaceKind::miniPlayer)
        return PlaybackOverlaySurface::inAppMini;
    if (surface->first != PlaybackSurfaceKind::pictureInPicture)
        return PlaybackOverlaySurface::none;
    const std::optional<MiniVideoPlayerState>& video = floating->state();
    const DesktopPipWindowService* window = m_services.window;
    const bool windowLive = video && video->pipSessionId && window && window->isActive();
    return windowLive ? PlaybackOverlaySurface::desktopPictureInPicture : PlaybackOverlaySurface::inAppMini;
}

QCoro::Task<PlaybackSurfaceRouteOutcome> PlaybackSurfaceCoordinator::routeToActiveOverlay(DownloadEntity download,
                                                                                          bool restartIfSame)
{
    // Both early exits answer without touching the queue: an item that cannot be played and the
    // lack of an overlay look the same to the caller, as unavailable.
    if (!isPlayableQueueItem(download))
        co_return PlaybackSurfaceRouteOutcome::unavailable;
    const PlaybackOverlaySurface surface = target();
    if (surface == PlaybackOverlaySurface::none)
        co_return PlaybackSurfaceRouteOutcome::unavailable;
    const Lifetime life(this);
    // The target is chosen now; the switch reads the overlays again when its turn comes.
    auto task = [this, life, surface, download, restartIfSame]() -> QCoro::Task<bool> {
        // The task may start long after it was scheduled, so the lifetime is tested before any
        // member is used through the captured this.
        if (!life)
            co_return false;
        if (surface == PlaybackOverlaySurface::inAppMini) {
            auto replacing = replaceInAppMini(download, restartIfSame);
            co_return co_await std::move(replacing);
        }
        // The desktop window takes only video files. Any other file ends the window first and then
        // goes on in the in-app player.
        if (FileUtils::isVideoFile(download.filename)) {
            auto replacing = replaceDesktopPipVideo(download, restartIfSame);
            co_return co_await std::move(replacing);
        }
        auto restoring = restoreDesktopPipThenReplaceMini(download);
        co_return co_await std::move(restoring);
    };
    const QString fileName = download.filename;
    auto onError = [fileName](std::exception_ptr error) {
        appLogger().error(QStringLiteral("Cannot keep playback on active overlay for ") + fileName, LogError(error));
    };
    auto scheduled = m_queue.schedule(std::move(task), std::move(onError));
    co_return co_await std::move(scheduled);
}

// True only if the overlay itself plays through this player. A video state with a session id does
// not count, since the desktop window then plays with a player of its own.
bool PlaybackSurfaceCoordinator::inAppOverlayHolds(const PipPlayer* player) const
{
    const FloatingVideoHost* floating = m_services.floating;
    if (!floating || !player)
        return false;
    const std::optional<MiniPlayerState>& audio = floating->audioState();
    const std::optional<MiniVideoPlayerState>& video = floating->state();
    return (audio && audio->player.get() == player) ||
           (video && !video->pipSessionId && video->player.get() == player);
}


QCoro::Task<bool> PlaybackSurfaceCoordinator::replaceInAppMini(DownloadEntity download, bool restartIfSame)
{
    const Lifetime life(this);
    // What the switch needs after its waits, taken now: the coordinator may go meanwhile.
    const Services services = m_services;
    QPointer<FloatingVideoHost> floating = services.floating;
    if (!floating)
        co_return false;
    const std::optional<MiniPlayerState> audio = floating->audioState();
    const std::optional<MiniVideoPlayerState> video = floating->state();
    // A session id means the video belongs to the desktop window, so the in-app player must not be
    // switched under it.
    if (video && video->pipSessionId)
        co_return false;
    // Audio wins when both states are set, and the same preference decides below which download is
    // the previous one and which name is unregistered.
    const std::shared_ptr<PipPlayer> player = audio ? audio->player : video ? video->player : nullptr;
    if (!player)
        co_return false;
    const DownloadEntity previous = audio ? audio->download : video->download;
    // The same download is not reopened. It is sent back to 0 if a restart was asked for and is
    // played in either case, so a paused item resumes where it stood.
    if (previous.id == download.id) {
        if (restartIfSame) {
            auto seeking = player->seek(0);
            co_await std::move(seeking);
        }
        auto playing = player->play();
        co_await std::move(playing);
        co_return true;
    }
    // Read before the pause below. Taken later, the playing flag would be false and a rollback
    // would leave the old media paused.
    const PlayerReading before = readPlayer(*player);
    if (before.durationMs > 0)
        services.progress->savePosition(previous.id, before.positionMs, before.durationMs);
    const bool isVideo = FileUtils::isVideoFile(download.filename);
    const QString newPath = downloadPathOf(download);
    // Tests the lifetime first, because inAppOverlayHolds reads members. Throwing makes a lost
    // overlay take the same failure path as a player error.
    const auto released = [this, life](const PipPlayer* held, const char* moment) {
        if (!life || !inAppOverlayHolds(held))
            throw StateError(QStringLiteral("In-app overlay released the player ") + QLatin1String(moment));
    };
    // Marks the point after which the old media must not be brought back, since the overlay
    // already shows the new one.
    bool committed = false;
    auto switching = runCatching<void>([&]() -> QCoro::Task<> {
        auto pausing = player->pause();
        co_await std::move(pausing);
        if (isVideo) {
            // Only players that offer the decode interface get the setting, and it is applied
            // before the open so that the new file starts with it.
            if (auto* decoding = dynamic_cast<HwdecTarget*>(player.get())) {
                const bool enabled = services.settings->hardwareDecodeEnabled();
                auto applying = PlayerHardwareDecodeService::apply(*decoding, enabled, *services.timers);
                co_await std::move(applying);
            }
        }
        auto opening = player->open(newPath);
        co_await std::move(opening);
        const std::optional<qint64> resume = resumePosition(*services.progress, download.id);
        if (resume && *resume > 0) {
            auto seeking = player->seek(*resume);
            co_await std::move(seeking);
        }
        // The waits above give the overlay time to let go of the player. This check keeps a
        // released player from starting to sound, and the one after play keeps it from being
        // published.
        released(player.get(), "during switch");
        auto playing = player->play();
        co_await std::move(playing);
        released(player.get(), "before commit");

        const QString newKey = QString::number(download.id);
        // The old name goes before the new one is added. Name and key both change with the
        // download: for id 42 the key is "42", and the name also depends on whether the item is
        // audio or video.
        floating->unregisterPlayer(audio ? audioMiniPlayerName(audio->mediaKey)
                                         : floatingVideoPlayerName(video->mediaKey));
        floating->registerPlayer(isVideo ? floatingVideoPlayerName(newKey) : audioMiniPlayerName(newKey), player);
        const std::optional<std::pair<PlaybackSurfaceKind, QString>> surface = floating->surface();
        // Keeps a picture-in-picture surface as it is and turns everything else into the mini
        // player.
        const PlaybackSurfaceKind kind = surface && surface->first == PlaybackSurfaceKind::pictureInPicture
                                             ? PlaybackSurfaceKind::pictureInPicture
                                             : PlaybackSurfaceKind::miniPlayer;
        // Exactly one of the two states is filled, so a switch from audio to video, or back, also
        // clears the other kind.
        std::optional<MiniVideoPlayerState> nextVideo;
        std::optional<MiniPlayerState> nextAudio;
        if (isVideo)
            nextVideo = MiniVideoPlayerState{player, download, newKey, resume.value_or(0), std::nullopt};
        else
            nextAudio = MiniPlayerState{player, download, newKey, download.preferredThumbnail()};
        floating->publishSwitch(kind, newKey, std::move(nextVideo), std::move(nextAudio));
        // Set before the shared values are copied: if that copy throws, the error is still passed
        // on but no rollback runs.
        committed = true;
        floating->playback().copyFrom(*player, newPath);
    });
    const Caught<void> switched = co_await std::move(switching);
    if (switched.isSuccess())
        co_return true;
    if (!committed) {
        auto restoring = restorePreviousMedia(downloadPathOf(previous), player, before);
        co_await std::move(restoring);
    }
    std::rethrow_exception(switched.exceptionOrNull());
}

QCoro::Task<bool> PlaybackSurfaceCoordinator::replaceDesktopPipVideo(DownloadEntity download, bool restartIfSame)
{
    QPointer<FloatingVideoHost> floating = m_services.floating;
    QPointer<DesktopPipWindowService> window = m_services.window;
    if (!floating || !window)
        co_return false;
    const std::optional<MiniVideoPlayerState> video = floating->state();
    if (!video || !video->pipSessionId || !window->isActive())
        co_return false;
    const std::optional<DesktopPipPlaybackState> last = window->lastState();
    // Saved ahead of the resume lookup below, so for the same download that lookup can already see
    // this position.
    if (last && last->durationMs > 0)
        m_services.progress->savePosition(video->download.id, last->positionMs, last->durationMs);
    const std::optional<qint64> resume = resumePosition(*m_services.progress, download.id);
    const PipPlayer& host = *video->player;

    DesktopPipLaunchRequest request;
    request.sessionId = *video->pipSessionId;
    request.sourcePath = downloadPathOf(download);
    request.fileName = download.filename;
    request.positionMs = resume.value_or(0);
    request.playing = true;
    // The window's last report comes first, then the host's retained player, then a default. If
    // there is no report and the player is disposed, the window gets volume 100 and rate 1.0.
    request.volume = last ? last->volume : readOrNone([&host] { return host.volume(); }).value_or(100);
    request.rate = last ? last->rate : readOrNone([&host] { return host.rate(); }).value_or(1.0);
    request.hardwareDecode = m_services.settings->hardwareDecodeEnabled();
    request.audioTrack = PipTrack{};
    request.subtitleTrack = PipTrack{QStringLiteral("no")};
    request.labels = desktopPipLabels();
    const bool same = download.id == video->download.id;
    // For the same download a restart gives 0; otherwise the window's last position is used, for
    // example 90000 ms, and the saved progress only if the window has reported nothing. A
    // different download keeps its own saved position from above.
    if (same)
        request.positionMs = restartIfSame ? 0 : last ? last->positionMs : resume.value_or(0);
    auto replacing = window->replacePlayback(request);
    const DesktopPipPlaybackState shown = co_await std::move(replacing);
    if (!floating)
        co_return false;
    // The state is read afresh after the wait. A missing or different session id means the result
    // belongs to a window that is no longer the current one, so nothing is written.
    std::optional<MiniVideoPlayerState> state = floating->state();
    if (!state || state->pipSessionId != video->pipSessionId)
        throw StateError(QStringLiteral("The desktop PiP session ended during switch"));
    // The host keeps its player for the way back, which reopens the window's file in it.
    if (!same) {
        const QString newKey = QString::number(download.id);
        // Looked up before its name is removed, and the shared pointer keeps the player alive
        // until it is registered under the new key.
        const std::shared_ptr<PipPlayer> retained = floating->registeredPlayer(floatingVideoPlayerName(state->mediaKey));
        floating->unregisterPlayer(floatingVideoPlayerName(state->mediaKey));
        if (retained)
            floating->registerPlayer(floatingVideoPlayerName(newKey), retained);
        state->download = download;
        state->mediaKey = newKey;
    }
    // Uses the position the window reports after the switch, which may differ from the one
    // requested.
    state->startPositionMs = shown.positionMs;
    floating->claimSurface(PlaybackSurfaceKind::pictureInPicture, state->mediaKey);
    floating->setState(std::move(state));
    const SharedPlaybackValues& values = floating->playback();
    values.currentMedia->set(request.sourcePath);
    values.position->set(std::chrono::milliseconds(shown.positionMs));
    values.duration->set(std::chrono::milliseconds(shown.durationMs));
    // The window reports volume in percent while the shared value is a fraction, so 80 becomes
    // 0.8.
    values.volume->set(shown.volume / 100.0);
    values.speed->set(shown.rate);
    co_return true;
}

QCoro::Task<bool> PlaybackSurfaceCoordinator::restoreDesktopPipThenReplaceMini(DownloadEntity download)
{
    const Lifetime life(this);
    QPointer<DesktopPipWindowService> window = m_services.window;
    if (window) {
        auto requesting = window->requestTerminal();
        co_await std::move(requesting);
        // Tested again because the window service can be destroyed while the first wait runs.
        if (window) {
            auto idling = window->waitUntilIdle();
            co_await std::move(idling);
        }
    }
    if (!life || !m_services.floating)
        co_return false;
    // Claims the mini player surface before the switch, as replaceInAppMini would otherwise carry
    // a picture-in-picture kind over. If the state still holds a session id, that method returns
    // false.
    if (const std::optional<MiniVideoPlayerState>& video = m_services.floating->state())
        m_services.floating->claimSurface(PlaybackSurfaceKind::miniPlayer, video->mediaKey);
    auto replacing = replaceInAppMini(std::move(download), false);
    co_return co_await std::move(replacing);
}

} // namespace korvel
