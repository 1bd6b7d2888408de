/*
 * Drives one open video: it takes over a running player or creates one, turns keys and control
 * calls into player commands, and passes the player on or disposes it when the screen ends.
 * start() wires the shared playback values and then either marks the screen ready or loads the
 * file, while afterFirstFrame() claims the playback surface. Most commands go to the player as
 * lambdas through run(), and their visible answers go through showFeedback(). Longer work runs in
 * detached coroutines, which check a Lifetime, and often live(), once they resume. Closing and
 * both hand-offs meet in host->close(handoffResult()), and the m_handedTo flags tell teardown()
 * whether the player lives on.
 */
#include "features/player/presentation/video_player_screen_state.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/required_port.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/domain/player_safety.h"
#include "features/playback_state/domain/player_speed_and_chapters.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/player/domain/media_player.h"
#include "features/player/domain/video_frame_source.h"
#include "features/player/domain/video_screenshotter.h"
#include "features/player/presentation/audio_player_rules.h"
#include "features/player/presentation/media_info_sections.h"
#include "features/player/presentation/video_player_rules.h"

#include "core/utils/format/formatters.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <cmath>

namespace korvel {

namespace {

// A position as the player's texts name it: "5s", "1m 5s", "1h 1m 5s".
QString formatPlayerTime(qint64 positionMs)
{
    // The formatter is static, so the default QLocale is read at the first call only.
    static const Formatters formatters(
        QLocale(),
        [](const QString& key, const QMap<QString, QString>& arguments) {
            AppLocalizations::NamedArgs named;
            for (auto it = arguments.begin(); it != arguments.end(); ++it)
                named.append({it.key(), it.value()});
            return AppLocalizations::tr(key, {}, named);
        },
        nullptr);
    // Milliseconds become microseconds: 65000 ms is passed as 65000000 and reads "1m 5s". A
    // negative position counts as zero.
    return formatters.formatDuration(Microseconds(std::max<qint64>(0, positionMs) * 1000));
}

} // namespace

// The base class is initialised first, so it gets the services before they are moved into
// m_services. The body reads m_inputs because the inputs parameter has been moved from by then.
VideoPlayerScreenState::VideoPlayerScreenState(Inputs inputs, VideoPlayerScreenServices services, QObject* parent)
    : PlayerScreenCore(std::move(inputs), services, QStringLiteral("Video"), parent)
    , m_services(std::move(services))
{
    requiredPort(m_services.fullscreenWindow, "VideoPlayerScreenState", "PlayerFullscreenWindow");
    requiredPort(m_services.miniVideo, "VideoPlayerScreenState", "MiniVideoSurface");
    requiredPort(m_services.pip, "VideoPlayerScreenState", "PipWindowStarter");
    requiredPort(m_services.desktop, "VideoPlayerScreenState", "DesktopFiles");
    requiredPort(m_services.ffmpeg, "VideoPlayerScreenState", "PlayerFfmpegTools");
    requiredPort(m_services.trim, "VideoPlayerScreenState", "VideoTrimmer");
    requiredPort(m_services.screenshots, "VideoPlayerScreenState", "VideoScreenshotter");
    // The subtitle controller sends its player commands through this callback, so they take the
    // same run() path as the screen's own. The player itself is attached later, in start().
    VideoSubtitleController::Inputs subtitles{m_inputs.download, path(), m_services.timers, m_services.playback,
                                              [this](auto command) { run(std::move(command)); }};
    m_subtitles = new VideoSubtitleController(std::move(subtitles), m_services.subtitles, this);
    m_seekPreview = new VideoSeekPreview(m_inputs.download, path(), m_services.ffmpeg, m_services.timers, this);
}

// Runs while the members still exist. If disposed() already holds, teardown() returns at once.
VideoPlayerScreenState::~VideoPlayerScreenState() { teardown(); }

// The name the host knows this player by. start() registers it, and teardown() must use the same
// name to unregister or dispose it; after a hand-off the player goes by floatingVideoPlayerName()
// instead.
QString VideoPlayerScreenState::playerName() const { return QStringLiteral("video_") + mediaKey(); }

// A title of only spaces counts as missing. The fallback drops just the last suffix, so
// "talk.part1.mp4" shows as "talk.part1".
QString VideoPlayerScreenState::title() const
{
    const QString named = m_inputs.download.title.value_or(QString()).trimmed();
    return named.isEmpty() ? QFileInfo(m_inputs.download.filename).completeBaseName() : named;
}

void VideoPlayerScreenState::start()
{
    // Decides every branch below: a player handed in already has its file, so nothing is loaded
    // and no first frame is timed.
    const bool takeOver = m_inputs.existingPlayer != nullptr;
    const SharedPlaybackValues& shared = m_services.playback;
    // Position and duration feed the same signal, since a change in either moves the progress
    // display.
    connect(shared.position.get(), &StateNotifierBase::stateChanged, this, &VideoPlayerScreenState::progressChanged);
    connect(shared.duration.get(), &StateNotifierBase::stateChanged, this, &VideoPlayerScreenState::progressChanged);
    connect(shared.buffering.get(), &StateNotifierBase::stateChanged, this, &VideoPlayerScreenState::bufferingChanged);
    connect(shared.volume.get(), &StateNotifierBase::stateChanged, this, &VideoPlayerScreenState::volumeChanged);
    connect(shared.speed.get(), &StateNotifierBase::stateChanged, this, &VideoPlayerScreenState::speedChanged);
    connect(m_services.fullscreen.get(), &StateNotifierBase::stateChanged, this,
            &VideoPlayerScreenState::fullscreenChanged);
    if (takeOver) {
        m_player = m_inputs.existingPlayer;
        markReady();
    } else {
        // Started before the player is created, so the logged first-frame time includes creation
        // and loading. On a take-over it stays invalid.
        m_firstFrameStopwatch.start();
        m_player = m_services.host->createPlayer();
    }
    // Registered before anything is loaded, so the host can find the player by name from here on.
    m_services.host->registerPlayer(playerName(), m_player);
    m_subtitles->attach(m_player);
    m_subtitles->start(!takeOver);
    subscribe();
    connect(m_player.get(), &MediaPlayer::playbackChanged, this, &VideoPlayerScreenState::playingChanged);
    // loadFile() is skipped for a player handed in, so lifecycle tracking has to be started here.
    if (takeOver) {
        startLifecycleTracking();
        appLogger().info(QStringLiteral("VideoPlayerScreen: Using existing player from PiP"));
    } else {
        detach(loadFile(), this);
    }
    detach(afterFirstFrame(takeOver), this);
}

void VideoPlayerScreenState::positionMoved(qint64 positionMs)
{
    // The A-B loop never plays past B.
    if (m_abA && m_abB && positionMs >= *m_abB)
        seekTo(*m_abA);
}

// Claims the surface for new and handed-over players alike. The rest, publishing the player's
// state and preparing it, is needed only after a take-over.
QCoro::Task<> VideoPlayerScreenState::afterFirstFrame(bool takeOver)
{
    const Lifetime life(m_disposal);
    auto claiming = claimSurfaceAfterFirstFrame();
    if (!co_await std::move(claiming) || !takeOver)
        co_return;
    // The player arrives with its own speed and volume, so these are published before the screen
    // sends it commands.
    syncProviders();
    // One retry: a player handed over mid-seek can refuse a first command.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        auto preparing = prepareExistingPlayerHandoff();
        const Caught<void> prepared = co_await caught(std::move(preparing));
        const std::exception_ptr failure = prepared.exceptionOrNull();
        // Leaves on success, when the screen has gone, or when the player was disposed, which
        // needs no report. Testing failure first keeps isDisposedPlayerError() from being asked
        // about a null exception.
        if (!failure || !life || !live() || isDisposedPlayerError(failure))
            co_return;
        // The second failure is logged and the screen stays open. In full: attempt 1 fails, a
        // warning is logged, 120 ms pass, attempt 2 fails, an error is logged and the loop ends.
        if (attempt == 2) {
            appLogger().error(QStringLiteral("VideoPlayerScreen: PiP handoff failed"), LogError(failure));
            co_return;
        }
        appLogger().warning(QStringLiteral("VideoPlayerScreen: PiP handoff retry after player error: ")
                            + errorText(failure));
        auto pause = m_services.timers->delay(std::chrono::milliseconds(120));
        co_await std::move(pause);
        if (!life || !live())
            co_return;
    }
}

void VideoPlayerScreenState::opened()
{
    markReady();
    detach(m_subtitles->scanForSubtitles(), this);
    recordFirstFrameLatency();
}

// Both the take-over path and opened() may come here, and readyChanged is emitted only for the
// first call.
void VideoPlayerScreenState::markReady()
{
    if (m_ready)
        return;
    m_ready = true;
    Q_EMIT readyChanged();
}

// The message is kept for the view to read as well as shown by the window. A load that fails after
// the screen stopped being live is dropped silently.
void VideoPlayerScreenState::failLoad(const QString& message)
{
    if (!live())
        return;
    m_loadError = message;
    Q_EMIT loadErrorChanged();
    m_services.window->showError(message);
}

// Measures the time to the first picture. The first frame and a 5 s timeout compete: whichever
// comes first stops the other and invalidates the stopwatch, so one result at most is logged.
void VideoPlayerScreenState::recordFirstFrameLatency()
{
    VideoFrameSource* renderer = m_player ? m_player->videoController() : nullptr;
    if (!renderer || !m_firstFrameStopwatch.isValid())
        return;
    // Frames arrive from the render thread: only the first one counts.
    m_firstFrame = connect(renderer, &VideoFrameSource::frameReady, this, [this] {
        disconnect(m_firstFrame);
        if (m_firstFrameTimeout)
            m_firstFrameTimeout->cancel();
        // A frame already queued from the render thread can still be delivered after the
        // disconnect, and the invalid stopwatch turns it away.
        if (!m_firstFrameStopwatch.isValid())
            return;
        const qint64 elapsed = m_firstFrameStopwatch.elapsed();
        m_firstFrameStopwatch.invalidate();
        appLogger().info(QStringLiteral("Video first frame rendered: duration_ms=") + QString::number(elapsed)
                         + QStringLiteral(" file=") + m_inputs.download.filename);
    });
    m_firstFrameTimeout = m_services.timers->singleShot(std::chrono::seconds(5), [this] {
        disconnect(m_firstFrame);
        if (!m_firstFrameStopwatch.isValid())
            return;
        // Without this, a frame queued just before the timeout would still be logged as a
        // measurement.
        m_firstFrameStopwatch.invalidate();
        appLogger().warning(QStringLiteral("Video first-frame measurement failed: no frame within 5 s"));
    });
}

// Adds speed and volume to what the base publishes. The player counts volume from 0 to 100 and the
// shared value from 0 to 1, so 80 becomes 0.8.
void VideoPlayerScreenState::syncProviders()
{
    PlayerScreenCore::syncProviders();
    if (live() && m_player && !m_player->disposed()) {
        m_services.playback.speed->set(m_player->rate());
        m_services.playback.volume->set(m_player->volume() / 100.0);
    }
}

// Stops the current video before moving on. A video item is opened through the host without
// closing this screen here, while an audio item closes it first and then opens the audio player.
void VideoPlayerScreenState::navigateToQueueItem(const DownloadEntity& item)
{
    if (m_player && !m_player->disposed())
        m_player->stop();
    if (FileUtils::isVideoFile(item.filename)) {
        m_services.host->openVideo(item);
    } else if (FileUtils::isAudioFile(item.filename)) {
        m_services.host->close(handoffResult());
        m_services.host->openAudio(item);
    }
    // Anything else leaves the screen open with the player stopped.
}

// The last field is true only when neither the mini player nor PiP took the player. Hand-off code
// must therefore set its flag before it calls host->close(handoffResult()).
PlayerHandoffResult VideoPlayerScreenState::handoffResult() const
{
    return PlayerHandoffResult{readPosition(), playing(), !m_handedToMiniPlayer && !m_handedToPip};
}

void VideoPlayerScreenState::setFadingOut(bool fading)
{
    if (m_fadingOut == fading)
        return;
    m_fadingOut = fading;
    Q_EMIT fadingOutChanged();
}

void VideoPlayerScreenState::openMiniPlayer() { detach(openMiniPlayerTask(), this); }

// Hands the player to the floating video in a fixed order: save subtitle preferences, fade,
// publish the state, close. Each wait may see the screen close, so the checks are repeated after
// both.
QCoro::Task<> VideoPlayerScreenState::openMiniPlayerTask()
{
    const Lifetime life(this);
    if (disposed() || m_closing || m_handoffInProgress || !m_player)
        co_return;
    // Blocks a second hand-off of either kind, since openPipTask() tests it too. It stays set
    // after success because the screen is closing then.
    m_handoffInProgress = true;
    // A stop before the player is handed on leaves the screen as it was.
    const auto abandon = [this] {
        m_handoffInProgress = false;
        setFadingOut(false);
    };
    auto savingPrefs = m_subtitles->savePrefsNow();
    co_await std::move(savingPrefs);
    // Must come before live(): if the object is gone, no member may be read and not even abandon()
    // may run.
    if (!life)
        co_return;
    if (!live()) {
        abandon();
        co_return;
    }
    // The view runs the fade while the screen waits out its length; a
    // screen closed meanwhile abandons the hand-off without a word.
    setFadingOut(true);
    auto fading = m_services.timers->delay(handoffFade);
    co_await std::move(fading);
    if (!life)
        co_return;
    if (!live()) {
        abandon();
        co_return;
    }
    // The floating video follows the end of the file from here on.
    stopLifecycleTracking();
    MiniVideoPlayerState state;
    state.player = m_player;
    state.download = m_inputs.download;
    state.mediaKey = mediaKey();
    state.startPositionMs = readPosition();
    // Set before the close so that handoffResult() reports the hand-off and teardown() keeps the
    // player alive.
    m_handedToMiniPlayer = true;
    // The mini player claims the surface under the same media key. teardown() then does not
    // release it, as its hand-off branch returns before that step.
    m_services.host->claimSurface(PlaybackSurfaceKind::miniPlayer, mediaKey());
    m_services.miniVideo->show(state);
    m_services.host->close(handoffResult());
}

void VideoPlayerScreenState::openPip() { detach(openPipTask(), this); }

// Leaves full screen and starts the PiP window, with one recovery path for what throws on the way.
// A window that fails to start is rolled back inside openDesktopPip(), which then returns normally
// and so counts as success here.
QCoro::Task<> VideoPlayerScreenState::openPipTask()
{
    const Lifetime life(this);
    if (disposed() || m_closing || m_handoffInProgress || !m_player)
        co_return;
    m_handoffInProgress = true;
    bool wasFullscreen = false;
    // Whether the screen had left full screen when the failure came.
    bool leftFullscreen = false;
    // The lambda captures locals by reference. They stay valid because this coroutine awaits it to
    // the end before going on.
    auto handing = runCatching<void>([&]() -> QCoro::Task<> {
        auto savingPrefs = m_subtitles->savePrefsNow();
        co_await std::move(savingPrefs);
        if (!life || !live())
            co_return;
        auto leaving = exitFullscreenForPip();
        wasFullscreen = co_await std::move(leaving);
        if (!life || !live())
            co_return;
        leftFullscreen = true;
        auto opening = openDesktopPip(wasFullscreen);
        co_await std::move(opening);
    });
    const Caught<void> handed = co_await std::move(handing);
    if (!life || handed.isSuccess())
        co_return;
    // With the flag left set, teardown() would register the player as a floating one instead of
    // disposing it.
    m_handedToPip = false;
    m_handoffInProgress = false;
    // When the exit from full screen itself threw, wasFullscreen was never assigned and is still
    // false, so a window that never left is not asked to enter again.
    auto restoring = restoreFullscreenAfterFailedPip(wasFullscreen && leftFullscreen);
    co_await std::move(restoring);
    appLogger().error(QStringLiteral("PiP handoff failed"), LogError(handed.exceptionOrNull()));
    if (life && live())
        m_services.window->showError(AppLocalizations::tr(QStringLiteral("player.pipStartFailed")));
}

// Returns whether the window was in full screen, which the caller needs for a rollback, and throws
// when the window refuses to leave.
QCoro::Task<bool> VideoPlayerScreenState::exitFullscreenForPip()
{
    const Lifetime life(m_disposal);
    if (!readFullscreenState())
        co_return false;
    auto leaving = setFullscreen(false);
    const bool stillFullscreen = co_await std::move(leaving);
    // setFullscreen() returns the state read back from the window, so true after asking for false
    // means the request did not take effect.
    if (stillFullscreen)
        throw StateError(QStringLiteral("Native window remained fullscreen during PiP handoff"));
    // Lets one frame pass after the window change before the PiP start goes on.
    if (life && live()) {
        auto frame = m_services.window->endOfFrame();
        co_await std::move(frame);
    }
    co_return true;
}

// Publishes the PiP state, pauses the player here and starts the window. If the pause or the start
// throws, the surface, the shown state, playback and full screen are put back as far as the screen
// still exists.
QCoro::Task<> VideoPlayerScreenState::openDesktopPip(bool wasFullscreen)
{
    const Lifetime life(this);
    // What the rollback needs outlives the screen, which may close while the window starts.
    const VideoPlayerScreenServices services = m_services;
    const std::shared_ptr<MediaPlayer> player = m_player;
    const QString key = mediaKey();
    MiniVideoPlayerState state;
    state.player = player;
    state.download = m_inputs.download;
    state.mediaKey = key;
    state.startPositionMs = readPosition();
    // Built before the pause below, so request.playing still tells whether the video was running.
    // The session id is copied into the state so that the rollback can recognise its own entry.
    const DesktopPipLaunchRequest request = services.pip->request(state);
    const bool wasPlaying = request.playing;
    state.pipSessionId = request.sessionId;
    // Set before the first wait. If the screen closes while the window starts, teardown()
    // registers the player under its floating name rather than disposing it, and a failed start
    // then disposes it under that name.
    m_handedToPip = true;
    services.host->claimSurface(PlaybackSurfaceKind::pictureInPicture, key);
    services.miniVideo->show(state);
    // Catches a failure of the pause as well as of the window start, so both lead to the same
    // rollback.
    auto starting = runCatching<void>([&]() -> QCoro::Task<> {
        auto pausing = player->pause();
        co_await std::move(pausing);
        auto opening = services.pip->start(request);
        co_await std::move(opening);
    });
    const Caught<void> started = co_await std::move(starting);
    if (started.isSuccess()) {
        if (life && live())
            m_services.host->close(handoffResult());
        co_return;
    }
    const std::exception_ptr failure = started.exceptionOrNull();
    const bool screenLive = life && live();
    // These are members, so they may be touched only while the object exists. The rollback steps
    // after them use the local copies.
    if (life) {
        m_handedToPip = false;
        m_handoffInProgress = false;
    }
    if (screenLive)
        services.host->claimSurface(PlaybackSurfaceKind::expanded, key);
    // A newer state another surface published stays.
    const std::optional<MiniVideoPlayerState> shown = services.miniVideo->current();
    if (shown && shown->player == state.player && shown->pipSessionId == state.pipSessionId)
        services.miniVideo->show(std::nullopt);
    if (!screenLive) {
        // The closed screen had left its player to the window's session.
        services.host->disposePlayer(floatingVideoPlayerName(key));
    } else if (wasPlaying && !player->disposed()) {
        detach(player->play(), this);
    }
    // Uses members, so it is limited to a screen that is still live. The copied services do not
    // help here.
    if (screenLive) {
        auto restoring = restoreFullscreenAfterFailedPip(wasFullscreen);
        co_await std::move(restoring);
    }
    // A cancelled start has been rolled back like any other failure, but it is neither logged as
    // an error nor shown.
    if (isDesktopPipStartupCancelled(failure))
        co_return;
    appLogger().error(QStringLiteral("Desktop PiP open failed"), LogError(failure));
    if (life && live())
        services.window->showError(AppLocalizations::tr(QStringLiteral("player.pipStartFailed")));
}

// Does nothing unless full screen was left for the PiP attempt. If the window does not return to
// it, that is only logged, as the caller reports the failed PiP itself.
QCoro::Task<> VideoPlayerScreenState::restoreFullscreenAfterFailedPip(bool wasFullscreen)
{
    if (!wasFullscreen || !live())
        co_return;
    auto entering = setFullscreen(true);
    if (!co_await std::move(entering))
        appLogger().error(QStringLiteral("Cannot restore fullscreen after failed PiP handoff"),
                          LogError(std::make_exception_ptr(StateError(QStringLiteral("Native window did not restore fullscreen")))));
}

void VideoPlayerScreenState::close() { detach(closeTask(), this); }

// Saves first, then pauses, leaves full screen and closes. The object may vanish during any wait,
// so life is tested after each one before a member is used.
QCoro::Task<> VideoPlayerScreenState::closeTask()
{
    const Lifetime life(this);
    if (disposed() || m_closing)
        co_return;
    // Turns away repeated close requests and also both hand-offs, which test this flag.
    m_closing = true;
    auto saving = saveWatchProgress();
    co_await std::move(saving);
    if (!life)
        co_return;
    auto savingPrefs = m_subtitles->savePrefsNow();
    co_await std::move(savingPrefs);
    if (!life)
        co_return;
    try {
        auto pausing = guarded([](MediaPlayer& player) { return player.pause(); });
        co_await std::move(pausing);
    } catch (...) {
        // A pause that fails does not keep the screen open.
    }
    if (!life)
        co_return;
    // The native window outlasts this screen, so it would otherwise stay in full screen after the
    // close.
    if (readFullscreenState()) {
        auto leaving = setFullscreen(false);
        co_await std::move(leaving);
        if (!life)
            co_return;
    }
    setShowControls(true);
    // Resets the shared value even when no exit was needed above, so the next reader does not
    // start from an old true.
    m_services.fullscreen->set(false);
    // The host is not asked to close in this case, and clearing the flag lets a later close() run
    // again.
    if (!live()) {
        m_closing = false;
        co_return;
    }
    m_services.host->close(handoffResult());
}

// The native window decides. The shared value is used only when reading the window throws, and a
// screen that is no longer live then reports false.
bool VideoPlayerScreenState::readFullscreenState()
{
    try {
        return m_services.fullscreenWindow->isFullscreen();
    } catch (...) {
        appLogger().warning(QStringLiteral("Cannot read native fullscreen state: ") + errorText(std::current_exception()));
    }
    return live() && m_services.fullscreen->state();
}

// Returns the state the window is really in, not the one asked for. Asking for false while the
// window stays in full screen returns true and stores true in the shared value.
QCoro::Task<bool> VideoPlayerScreenState::setFullscreen(bool value)
{
    const Lifetime life(this);
    auto setting = m_services.fullscreenWindow->setFullscreen(value);
    const Caught<void> set = co_await caught(std::move(setting));
    // The object is gone, so the window cannot be read through its members and the requested value
    // is returned instead.
    if (!life)
        co_return value;
    if (set.isFailure())
        appLogger().error(QStringLiteral("Cannot ") + (value ? QStringLiteral("enter") : QStringLiteral("exit"))
                              + QStringLiteral(" fullscreen"),
                          LogError(set.exceptionOrNull()));
    const bool now = readFullscreenState();
    if (live())
        m_services.fullscreen->set(now);
    co_return now;
}

void VideoPlayerScreenState::toggleFullscreen() { detach(toggleFullscreenTask(), this); }

QCoro::Task<> VideoPlayerScreenState::toggleFullscreenTask()
{
    const Lifetime life(this);
    if (disposed() || m_fullscreenToggleInProgress)
        co_return;
    // Further presses are ignored until the window has answered, so two quick ones do not send
    // opposite requests at once.
    m_fullscreenToggleInProgress = true;
    auto setting = setFullscreen(!readFullscreenState());
    co_await std::move(setting);
    if (life)
        m_fullscreenToggleInProgress = false;
}

void VideoPlayerScreenState::setShowControls(bool shown)
{
    if (m_showControls == shown)
        return;
    m_showControls = shown;
    Q_EMIT showControlsChanged();
}

void VideoPlayerScreenState::setShortcutsOpen(bool open)
{
    if (m_shortcutsOpen == open)
        return;
    m_shortcutsOpen = open;
    Q_EMIT shortcutsOpenChanged();
}

void VideoPlayerScreenState::showFeedback(VideoFeedback feedback)
{
    m_feedback = std::move(feedback);
    // The number grows with each showing, so the same feedback twice in a row can still be told
    // apart.
    ++m_feedbackSequence;
    Q_EMIT feedbackChanged();
}

// The playing state is read inside the command, from the player that receives it, and not at the
// time of the key press.
void VideoPlayerScreenState::togglePlayPause()
{
    run([](MediaPlayer& player) { return player.playing() ? player.pause() : player.play(); });
}

void VideoPlayerScreenState::seekTo(qint64 positionMs)
{
    run([positionMs](MediaPlayer& player) { return player.seek(positionMs); });
}

void VideoPlayerScreenState::seek(double positionMs) { seekTo(std::max<qint64>(0, std::llround(positionMs))); }

// Calls the player directly instead of through run(), so it makes the disposal checks itself.
void VideoPlayerScreenState::scrub(double positionMs)
{
    if (!disposed() && m_player && !m_player->disposed())
        m_player->seekKeyframe(std::max<qint64>(0, std::llround(positionMs)));
}

void VideoPlayerScreenState::changeVolume(double volume)
{
    if (disposed() || !m_player || m_player->disposed())
        return;
    // Callers pass 0 to 1 and the player expects 0 to 100: 0.35 is sent as 35, and 1.2 is cut to
    // 1.0 first. The shared value is set without waiting for the player.
    const double level = std::clamp(volume, 0.0, 1.0);
    run([level](MediaPlayer& player) { return player.setVolume(level * 100.0); });
    m_services.playback.volume->set(level);
}

// The speed is passed on without a limit. The keyboard steps get theirs from PlayerSpeedService.
void VideoPlayerScreenState::changeSpeed(double speed)
{
    if (disposed() || !m_player || m_player->disposed())
        return;
    run([speed](MediaPlayer& player) { return player.setRate(speed); });
    m_services.playback.speed->set(speed);
}

void VideoPlayerScreenState::toggleCinemaMode()
{
    m_cinemaMode = !m_cinemaMode;
    Q_EMIT cinemaModeChanged();
    VideoFeedback feedback;
    feedback.type = VideoFeedback::Type::cinemaMode;
    feedback.value = m_cinemaMode ? 1.0 : 0.0;
    feedback.label = AppLocalizations::tr(m_cinemaMode ? QStringLiteral("player.feedback.cinemaOn")
                                                       : QStringLiteral("player.feedback.cinemaOff"));
    feedback.icon = QStringLiteral("movie");
    showFeedback(feedback);
}

void VideoPlayerScreenState::frameStep(bool forward)
{
    if (disposed() || !m_player || m_player->disposed())
        return;
    // A running video would move on past the chosen frame, so it is paused before the seek.
    if (m_player->playing())
        run([](MediaPlayer& player) { return player.pause(); });
    seekTo(frameStepTarget(m_player->positionMs(), forward));
    VideoFeedback feedback;
    feedback.type = VideoFeedback::Type::frameStep;
    feedback.icon = forward ? QStringLiteral("skip_next") : QStringLiteral("skip_previous");
    showFeedback(feedback);
}

// Chapters are in seconds and positions in milliseconds, so 95500 ms is looked up as 95.5 s. With
// no later chapter nothing happens.
void VideoPlayerScreenState::seekToNextChapter()
{
    const QList<ChapterInfo> all = m_inputs.download.chapters();
    if (all.isEmpty())
        return;
    if (const std::optional<double> start = PlayerChapterService::getNextChapterStart(all, positionMs() / 1000.0))
        seekTo(std::llround(*start * 1000.0));
}

// Unlike the next-chapter step, this always has a target once the file has chapters.
void VideoPlayerScreenState::seekToPreviousChapter()
{
    const QList<ChapterInfo> all = m_inputs.download.chapters();
    if (!all.isEmpty())
        seekTo(std::llround(previousChapterTarget(all, positionMs() / 1000.0) * 1000.0));
}

void VideoPlayerScreenState::setAbRepeat(std::optional<qint64> a, std::optional<qint64> b)
{
    m_abA = a;
    m_abB = b;
    Q_EMIT abRepeatChanged();
}

void VideoPlayerScreenState::showMessage(const QString& text)
{
    VideoFeedback feedback;
    feedback.type = VideoFeedback::Type::message;
    feedback.label = text;
    showFeedback(feedback);
}

// One key walks through three states: the first press sets A, the second sets B, the third clears
// both. With A at 10000, a press at 8000 gives no B and is refused, and A stays.
void VideoPlayerScreenState::toggleAbRepeatPoint()
{
    if (m_abA && m_abB) {
        clearAbRepeat();
        return;
    }
    const qint64 position = positionMs();
    const AbRepeatPoints next = toggledAbRepeatPoint(m_abA, m_abB, position);
    const AppLocalizations::NamedArgs time{{QStringLiteral("time"), formatPlayerTime(position)}};
    if (m_abA && !next.b) {
        // B at or before A is refused, and the controls stay as they are.
        showMessage(AppLocalizations::tr(QStringLiteral("abRepeat.invalidB")));
        return;
    }
    // Both points are stored before the seek, so the positions that follow are already tested
    // against the new pair in positionMoved().
    setAbRepeat(next.a, next.b);
    showMessage(AppLocalizations::tr(next.b ? QStringLiteral("abRepeat.pointBSet") : QStringLiteral("abRepeat.pointASet"),
                                     {}, time));
    if (next.seekTo)
        seekTo(*next.seekTo);
    setShowControls(true);
}

// Reached from its own key and from the third press of the A-B key. It shows its message even when
// no point was set.
void VideoPlayerScreenState::clearAbRepeat()
{
    setAbRepeat(std::nullopt, std::nullopt);
    showMessage(AppLocalizations::tr(QStringLiteral("abRepeat.cleared")));
    setShowControls(true);
}

// Entering pauses the video and shows the controls. Leaving forgets both points but does not
// resume playback.
void VideoPlayerScreenState::toggleTrimMode()
{
    m_trimMode = !m_trimMode;
    if (m_trimMode) {
        run([](MediaPlayer& player) { return player.pause(); });
        setShowControls(true);
    } else {
        m_trimStart.reset();
        m_trimEnd.reset();
    }
    Q_EMIT trimChanged();
}

// Returns the length in milliseconds, or -1 when a point is missing or the end is not after the
// start. Start 4000 and end 9500 give 5500; start 4000 and end 3000 give -1.
double VideoPlayerScreenState::trimLength() const
{
    return m_trimStart && m_trimEnd && *m_trimStart < *m_trimEnd ? double(*m_trimEnd - *m_trimStart) : -1;
}

// The shortest export is one second. The -1 of an incomplete range fails this test too, so true
// also means that both points are set.
bool VideoPlayerScreenState::canExportTrim() const { return trimLength() >= 1000; }

// The order of the points is not checked when they are set, so either may come first. trimLength()
// judges the pair.
void VideoPlayerScreenState::setTrimStartHere()
{
    if (!m_trimMode)
        return;
    m_trimStart = positionMs();
    Q_EMIT trimChanged();
}

void VideoPlayerScreenState::setTrimEndHere()
{
    if (!m_trimMode)
        return;
    m_trimEnd = positionMs();
    Q_EMIT trimChanged();
}

void VideoPlayerScreenState::previewTrim()
{
    if (!m_trimStart)
        return;
    seekTo(*m_trimStart);
    run([](MediaPlayer& player) { return player.play(); });
}

void VideoPlayerScreenState::resetTrim()
{
    m_trimStart.reset();
    m_trimEnd.reset();
    Q_EMIT trimChanged();
}

void VideoPlayerScreenState::openTrimExport()
{
    // canExportTrim() is what allows both points to be dereferenced below. One export session can
    // be open at a time.
    if (!canExportTrim() || m_trimExport || disposed())
        return;
    TrimExportSession::Inputs inputs{m_inputs.download, *m_trimStart, *m_trimEnd, m_services.trim, m_services.desktop};
    m_trimExport = new TrimExportSession(std::move(inputs), this);
    connect(m_trimExport, &TrimExportSession::closed, this, &VideoPlayerScreenState::closeTrimExport);
    Q_EMIT trimExportChanged();
}

void VideoPlayerScreenState::closeTrimExport()
{
    if (!m_trimExport)
        return;
    // The session's own closed signal leads here, so it must not be deleted on the spot while it
    // is still emitting. The member is cleared first, so readers of trimExportChanged find no
    // session.
    std::exchange(m_trimExport, nullptr)->deleteLater();
    Q_EMIT trimExportChanged();
}

void VideoPlayerScreenState::setChaptersPanelOpen(bool open)
{
    if (m_chaptersPanelOpen == open)
        return;
    m_chaptersPanelOpen = open;
    Q_EMIT chaptersPanelOpenChanged();
}

// Returns -1 when the position is in no chapter. The index is found by comparing values, so of two
// equal chapters the first is returned.
int VideoPlayerScreenState::currentChapter() const
{
    const QList<ChapterInfo> all = m_inputs.download.chapters();
    const std::optional<ChapterInfo> current = PlayerChapterService::getCurrentChapter(all, positionMs() / 1000.0);
    return current ? int(all.indexOf(*current)) : -1;
}

void VideoPlayerScreenState::captureScreenshot() { detach(captureScreenshotTask(), this); }

QCoro::Task<> VideoPlayerScreenState::captureScreenshotTask()
{
    const Lifetime life(m_disposal);
    if (disposed() || !m_player || m_player->disposed())
        co_return;
    const QString media = path();
    // Taken once before the wait, so the file name and the captured picture refer to the same
    // position although the video may play on.
    const qint64 position = m_player->positionMs();
    const QString folder = screenshotFolder(m_inputs.download.savePath, m_services.brandName);
    std::optional<QString> written;
    // A folder that cannot be made is a failed screenshot, shown like any other.
    if (!media.isEmpty() && QDir().mkpath(folder)) {
        // For "clip.mp4" at 125000 ms the name becomes "clip_2m 5s.jpg".
        const QString output = screenshotPath(folder, m_inputs.download.filename, position);
        auto capturing = m_services.screenshots->captureScreenshot(media, position, output);
        written = co_await std::move(capturing);
    }
    // The picture may have been written by now. A screen that closed meanwhile only skips the
    // message and the log line.
    if (!life || !live())
        co_return;
    VideoFeedback feedback;
    feedback.type = VideoFeedback::Type::screenshot;
    feedback.label = AppLocalizations::tr(written ? QStringLiteral("player.controls.screenshotSaved")
                                                  : QStringLiteral("player.controls.screenshotFailed"));
    feedback.icon = written ? QStringLiteral("camera_alt") : QStringLiteral("error_outline");
    showFeedback(feedback);
    if (written)
        appLogger().info(QStringLiteral("Screenshot saved: ") + *written);
}

// Gathers the state that can change a key's meaning and leaves the choice to videoKeyAction(). The
// text is passed on as well, because seekToTenth reads its digit from it.
void VideoPlayerScreenState::handleKey(int key, const QString& text, int modifiers, bool autoRepeat)
{
    VideoKeyContext context;
    context.fullscreen = fullscreen();
    context.trimMode = m_trimMode;
    context.playing = playing();
    runKeyAction(videoKeyAction(key, text, Qt::KeyboardModifiers(modifiers), autoRepeat, context), text);
}

void VideoPlayerScreenState::runKeyAction(VideoKeyAction action, const QString& text)
{
    using A = VideoKeyAction;
    const qint64 position = positionMs();
    // A level of 0.35 shows "35%" with the low-volume icon, 0.5 already gets the high one, and 0
    // the muted one.
    const auto volumeFeedback = [this](double level) {
        VideoFeedback feedback;
        feedback.type = VideoFeedback::Type::volume;
        feedback.value = level;
        feedback.label = QString::number(std::lround(level * 100)) + QLatin1Char('%');
        feedback.icon = level <= 0 ? QStringLiteral("volume_off")
                        : level < 0.5 ? QStringLiteral("volume_down")
                                      : QStringLiteral("volume_up");
        showFeedback(feedback);
    };
    const auto speedStep = [this](double next) {
        changeSpeed(next);
        VideoFeedback feedback;
        feedback.type = VideoFeedback::Type::speed;
        feedback.label = PlayerSpeedService::formatLabel(next);
        showFeedback(feedback);
    };
    switch (action) {
    case A::none: return;
    case A::close: close(); return;
    case A::togglePlay: togglePlayPause(); return;
    // Backward jumps stop at the start, so 3000 ms goes to 0. Forward jumps are sent on without
    // comparing them with the duration.
    case A::seekBackward5: seekTo(std::max<qint64>(0, position - 5000)); return;
    case A::seekForward5: seekTo(position + 5000); return;
    case A::seekBackward10: seekTo(std::max<qint64>(0, position - 10000)); return;
    case A::seekForward10: seekTo(position + 10000); return;
    case A::volumeUp:
    case A::volumeDown: {
        // Limited here as well as in changeVolume(), so the feedback shows the level really set:
        // 0.95 plus a step gives 1.0, not 1.05.
        const double level = std::clamp(volume() + (action == A::volumeUp ? 0.1 : -0.1), 0.0, 1.0);
        changeVolume(level);
        volumeFeedback(level);
        return;
    }
    case A::toggleMute: {
        // Unmuting always restores full volume.
        const double level = volume() > 0 ? 0.0 : 1.0;
        changeVolume(level);
        volumeFeedback(level);
        return;
    }
    case A::toggleFullscreen: toggleFullscreen(); return;
    case A::showShortcuts: setShortcutsOpen(true); return;
    case A::toggleTrimMode: toggleTrimMode(); return;
    case A::setTrimStart: setTrimStartHere(); return;
    case A::setTrimEnd: setTrimEndHere(); return;
    case A::toggleAbPoint: toggleAbRepeatPoint(); return;
    case A::clearAbRepeat: clearAbRepeat(); return;
    case A::resetSubtitleDelay: m_subtitles->setDelay(0); return;
    case A::subtitleDelayDown: m_subtitles->stepDelay(-100); return;
    case A::subtitleDelayUp: m_subtitles->stepDelay(100); return;
    case A::nextChapter: seekToNextChapter(); return;
    case A::previousChapter: seekToPreviousChapter(); return;
    case A::slower: speedStep(PlayerSpeedService::decrease(speed())); return;
    case A::faster: speedStep(PlayerSpeedService::increase(speed())); return;
    case A::frameStepBackward: frameStep(false); return;
    case A::frameStepForward: frameStep(true); return;
    case A::screenshot: captureScreenshot(); return;
    case A::toggleCinemaMode: toggleCinemaMode(); return;
    case A::toggleEditOverlay:
        m_editOverlayOpen = !m_editOverlayOpen;
        Q_EMIT editOverlayOpenChanged();
        return;
    // The digit picks a tenth of the duration: 3 in a video of 600000 ms seeks to 180000. While
    // the duration is still 0 the target is 0.
    case A::seekToTenth: seekTo(std::llround(videoKeyDigit(text) * double(durationMs()) / 10.0)); return;
    }
}

// Ends the screen's work and settles who keeps the player. Waiting work, child controllers and
// timers are stopped first, so none of them acts on a player that is being passed on or disposed.
void VideoPlayerScreenState::teardown()
{
    if (disposed())
        return;
    m_disposal.end();
    m_closed = true;
    m_subtitles->dispose();
    m_seekPreview->dispose();
    // A trim still running stops with the screen.
    delete std::exchange(m_trimExport, nullptr);
    stopLifecycleTracking();
    disconnect(m_firstFrame);
    if (m_firstFrameTimeout)
        m_firstFrameTimeout->cancel();
    // True when start() has not run, so there is nothing registered or claimed to give back.
    if (!m_player)
        return;
    // A player that was handed on keeps running, and its signals must no longer reach this screen.
    disconnect(m_player.get(), nullptr, this, nullptr);
    // The player only changes its registered name and is not disposed. The new surface has been
    // claimed under the same media key, so releasing the expanded one is left out.
    if (m_handedToMiniPlayer || m_handedToPip) {
        m_services.host->unregisterPlayer(playerName());
        m_services.host->registerPlayer(floatingVideoPlayerName(mediaKey()), m_player);
        return;
    }
    m_services.host->releaseSurface(PlaybackSurfaceKind::expanded, mediaKey());
    m_services.host->disposePlayer(playerName());
}

QList<PlayerChapter> VideoPlayerScreenState::chapters() const
{
    QList<PlayerChapter> list;
    for (const ChapterInfo& chapter : m_inputs.download.chapters())
        list.append(PlayerChapter{chapter.title, chapter.startTime, chapter.endTime, chapter.formattedStartTime()});
    return list;
}

} // namespace korvel

namespace korvel {

// File name, size and audio track are filled in even without a player. The output details need a
// live one, and a property without a value is passed on as empty text.
QList<MediaInfoSection> VideoPlayerScreenState::mediaInfo() const
{
    MediaInfoInputs inputs;
    inputs.audioTrack = m_subtitles->audioTrack();
    inputs.fileName = m_inputs.download.filename;
    inputs.totalBytes = m_inputs.download.totalBytes;
    if (!disposed() && m_player && !m_player->disposed())
        readOutputParams(inputs, m_player->property("audio-params").value_or(QString()).toUtf8(),
                         m_player->property("video-params").value_or(QString()).toUtf8());
    return mediaInfoSections(inputs);
}

} // namespace korvel
