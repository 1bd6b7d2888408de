/*
 * Opens a download in the screen's player, brings it to its resume point, mirrors position and
 * duration into the shared values, and saves progress until the file ends and the queue moves on.
 * A fresh start runs through loadFile() and openAndStart(), a taken-over player through
 * prepareExistingPlayerHandoff(), and both meet in seekToResumePosition(). Coroutines that use
 * members after a wait check a Lifetime first, then usually live(), because the screen may be
 * destroyed, disposed or closed while they are suspended.
 */
#include "features/player/presentation/player_screen_core.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/required_port.h"
#include "features/playback_state/domain/player_safety.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/player/domain/media_player.h"

#include <QFileInfo>
#include <cmath>

namespace korvel {

namespace {

// Targets up to and including this count as the start of the file and cause no seek.
constexpr qint64 resumeFloorMs = 500;
// How far off the player may be and still count as being at the target. From position 0, a target
// of 700 passes the floor but needs no seek, while 801 does.
constexpr qint64 resumeToleranceMs = 800;

} // namespace

// Leaves m_player unset: it must be in place before subscribe(), openAndStart() or
// startLifecycleTracking(), which use it without a null check.
PlayerScreenCore::PlayerScreenCore(Inputs inputs, PlayerScreenServices services, QString kind, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_screen(std::move(services))
    , m_kind(std::move(kind))
{
    constexpr const char* owner = "PlayerScreenCore";
    requiredPort(m_screen.host, owner, "PlayerScreenHost");
    requiredPort(m_screen.window, owner, "PlayerHostWindow");
    requiredPort(m_screen.progress, owner, "WatchProgressService");
    requiredPort(m_screen.queue, owner, "PlaybackQueueNotifier");
    requiredPort(m_screen.timers, owner, "TimerSource");
}

QString PlayerScreenCore::path() const
{
    // A file name that leaves its save folder is never opened.
    return FileUtils::resolvePathWithinRoot(m_inputs.download.filename, m_inputs.download.savePath).value_or(QString());
}

// Call once per player: a second call would connect the same signals again and handle each of them
// twice.
void PlayerScreenCore::subscribe()
{
    MediaPlayer* player = m_player.get();
    connect(player, &MediaPlayer::progressChanged, this, &PlayerScreenCore::onPosition);
    connect(player, &MediaPlayer::bufferingChanged, this, [this](bool buffering) {
        if (live())
            m_screen.playback.buffering->set(buffering);
    });
}

void PlayerScreenCore::onPosition()
{
    if (!live())
        return;
    const qint64 position = m_player->cachedPositionMs();
    // Small steps are not worth a redraw of everything that shows the time.
    if (!m_lastPublishedMs || std::abs(position - *m_lastPublishedMs) >= 100) {
        // Steps are measured from the last published value, not from the last signal, so small
        // ones add up: after 1000, 1060 is held back and 1100 goes out. Jumps backwards count as
        // well, and the first position always goes out.
        m_lastPublishedMs = position;
        m_screen.playback.position->set(std::chrono::milliseconds(position));
    }
    const qint64 duration = m_player->cachedDurationMs();
    if (duration > 0)
        m_screen.playback.duration->set(std::chrono::milliseconds(duration));
    // Runs for every signal while the screen is live, also when the step was too small to publish,
    // so positionMs() may lag behind the value passed here.
    positionMoved(position);
}

QCoro::Task<> PlayerScreenCore::loadFile()
{
    // Follows the object rather than m_disposal, so a failure that arrives after disposal is still
    // logged; live() below keeps it off the screen.
    const Lifetime life(this);
    const QString file = path();
    // An empty path means the name was refused by path(), so the log falls back to the raw folder
    // and name.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        appLogger().warning(m_kind + QStringLiteral(" file not found: ")
                            + (file.isEmpty() ? m_inputs.download.savePath + QLatin1Char('/') + m_inputs.download.filename : file));
        failLoad(AppLocalizations::tr(fileNotFoundKey()));
        co_return;
    }
    // Errors from the open, a hand-over seek or play surface here. A failed seek to saved progress
    // does not, as applyInitialResumePosition() only logs it.
    auto starting = openAndStart(file);
    const Caught<void> started = co_await caught(std::move(starting));
    if (started.isSuccess() || !life || isDisposedPlayerError(started.exceptionOrNull()))
        co_return;
    appLogger().error(QStringLiteral("Failed to load ") + m_kind.toLower(), LogError(started.exceptionOrNull()));
    if (live())
        failLoad(AppLocalizations::tr(QStringLiteral("player.openFailed")));
}

QCoro::Task<> PlayerScreenCore::openAndStart(QString file)
{
    const Lifetime life(m_disposal);
    // The player opens paused: nothing plays before the resume point is set.
    auto opening = m_player->open(file);
    co_await std::move(opening);
    if (!life || !live())
        co_return;
    auto resuming = applyInitialResumePosition();
    co_await std::move(resuming);
    if (!life || !live())
        co_return;
    // Publishes the resume point first, so that opened() finds it in the shared values.
    syncProviders();
    opened();
    if (m_inputs.autoPlay) {
        auto playing = guarded([](MediaPlayer& player) { return player.play(); });
        co_await std::move(playing);
        if (!life || !live())
            co_return;
        syncProviders();
    }
    m_screen.playback.currentMedia->set(file);
    appLogger().info(m_kind + QStringLiteral(" loaded successfully: ") + m_inputs.download.filename);
    // Started last, so that no save made by the tracking can store a position from before the
    // resume seek.
    startLifecycleTracking();
}

QCoro::Task<> PlayerScreenCore::applyInitialResumePosition()
{
    // A given position rules out saved progress even when it is 0: no seek is made then, and the
    // file plays from its start.
    if (m_inputs.initialPositionMs) {
        auto seeking = seekToResumePosition(m_inputs.initialPositionMs, QStringLiteral("handoff"));
        co_await std::move(seeking);
        co_return;
    }
    auto resuming = seekToSavedProgress();
    const Caught<void> resumed = co_await caught(std::move(resuming));
    if (resumed.isFailure())
        appLogger().debug(QStringLiteral("Failed to apply saved watch progress: ") + errorText(resumed.exceptionOrNull()));
}

QCoro::Task<> PlayerScreenCore::seekToSavedProgress()
{
    const qint64 id = m_inputs.download.id;
    const std::optional<WatchProgress> progress = m_screen.progress->getProgress(id);
    const std::optional<qint64> saved = progress ? std::optional(progress->positionMs) : std::nullopt;
    // A fraction of 0.9 starts over and 0.89 resumes; when no fraction is known, the saved
    // position alone decides.
    const std::optional<double> fraction = saved ? m_screen.progress->getWatchFraction(id) : std::nullopt;
    // Nearly finished or barely begun: the file starts over.
    if (saved && !(fraction && *fraction >= 0.9) && *saved > resumeFloorMs) {
        auto seeking = seekToResumePosition(saved, QStringLiteral("saved progress"));
        co_await std::move(seeking);
    }
}

QCoro::Task<> PlayerScreenCore::seekToResumePosition(std::optional<qint64> targetMs, QString source)
{
    const Lifetime life(m_disposal);
    if (!targetMs || *targetMs <= resumeFloorMs)
        co_return;
    const qint64 target = *targetMs;
    if (std::abs(readPosition() - target) <= resumeToleranceMs) {
        syncProviders();
        co_return;
    }
    const auto seekTarget = [target](MediaPlayer& player) { return player.seek(target); };
    auto seeking = guarded(seekTarget);
    co_await std::move(seeking);
    if (!life || !live())
        co_return;
    syncProviders();
    // The position is read again only after this pause, to give the seek time to show in it.
    auto settling = m_screen.timers->delay(std::chrono::milliseconds(90));
    co_await std::move(settling);
    if (!life || !live())
        co_return;
    // A seek that landed well short is made once more.
    if (readPosition() + resumeToleranceMs < target) {
        // For a target of 60000, landing at 59100 is retried (59900 is still short) and 59200 is
        // accepted. Landing too far is not corrected.
        auto again = guarded(seekTarget);
        co_await std::move(again);
        if (!life || !live())
            co_return;
        syncProviders();
    }
    appLogger().info(m_kind + QStringLiteral("PlayerScreen: auto-resumed ") + source + QStringLiteral(" at ")
                     + QString::number(target / 1000) + QLatin1Char('s'));
}

QCoro::Task<> PlayerScreenCore::prepareExistingPlayerHandoff()
{
    const Lifetime life(this);
    auto handing = resumeHandedOverPlayer();
    const Caught<void> handed = co_await caught(std::move(handing));
    // A player disposed during the hand-over is an expected end; any other error is thrown on to
    // the caller, and the sync below is then skipped.
    if (handed.isFailure() && !isDisposedPlayerError(handed.exceptionOrNull()))
        handed.dataOrThrow();
    if (life)
        syncProviders();
}

QCoro::Task<> PlayerScreenCore::resumeHandedOverPlayer()
{
    const Lifetime life(m_disposal);
    auto seeking = seekToResumePosition(m_inputs.initialPositionMs, QStringLiteral("handoff"));
    co_await std::move(seeking);
    if (!life || !live())
        co_return;
    if (m_inputs.autoPlay) {
        auto resuming = guarded([](MediaPlayer& player) { return player.play(); });
        co_await std::move(resuming);
    } else if (playing()) {
        auto pausing = guarded([](MediaPlayer& player) { return player.pause(); });
        co_await std::move(pausing);
    }
}

// Reads the player directly and ignores the 100 ms step of onPosition(), so a seek or a start
// shows without waiting for the next signal. An unknown duration leaves the former one in place.
void PlayerScreenCore::syncProviders()
{
    if (!live())
        return;
    m_screen.playback.position->set(std::chrono::milliseconds(readPosition()));
    const qint64 duration = readDuration();
    if (duration > 0)
        m_screen.playback.duration->set(std::chrono::milliseconds(duration));
}

qint64 PlayerScreenCore::readPosition() const
{
    return disposed() || !m_player || m_player->disposed() ? 0 : m_player->positionMs();
}

// Gives 0 without a usable player, which saveWatchProgress() takes as nothing to save.
qint64 PlayerScreenCore::readDuration() const
{
    return disposed() || !m_player || m_player->disposed() ? 0 : m_player->durationMs();
}

bool PlayerScreenCore::playing() const
{
    return !disposed() && m_player && !m_player->disposed() && m_player->playing();
}

// Tests disposed() and not live(), so a closed screen that is not yet disposed can still command
// its player.
QCoro::Task<> PlayerScreenCore::guarded(std::function<QCoro::Task<>(MediaPlayer&)> command)
{
    if (disposed() || !m_player || m_player->disposed())
        co_return;
    // This copy keeps the player alive until the command ends, even if m_player is reset while it
    // is suspended.
    const std::shared_ptr<MediaPlayer> player = m_player;
    const Caught<void> ran = co_await caught(hookTask(std::move(command), *player));
    if (ran.isFailure() && !isDisposedPlayerError(ran.exceptionOrNull()))
        ran.dataOrThrow();
}

void PlayerScreenCore::run(std::function<QCoro::Task<>(MediaPlayer&)> command) { detach(guarded(std::move(command)), this); }

void PlayerScreenCore::startLifecycleTracking()
{
    // Makes a repeated call replace the timer and connections instead of doubling them.
    stopLifecycleTracking();
    m_completionHandled = false;
    m_progressTimer = m_screen.timers->periodic(std::chrono::seconds(5), [this, life = Lifetime(m_disposal)] {
        if (life)
            detach(saveWatchProgress(), this);
    });
    m_completion = connect(m_player.get(), &HostPlayer::completedChanged, this, [this](bool completed) {
        if (!completed) {
            // Leaving the end, as when the user seeks back, arms the handler again, so the next
            // end counts as a new completion.
            m_completionHandled = false;
            return;
        }
        // Repeated "completed" flags make one completion.
        if (m_completionHandled || disposed())
            return;
        m_completionHandled = true;
        detach(onPlaybackCompleted(), this);
    });
    connect(m_player.get(), &HostPlayer::completionStreamFailed, this, [kind = m_kind](const QString& error) {
        if (!isDisposedPlayerError(error))
            appLogger().warning(kind + QStringLiteral(" completion stream error: ") + error);
    });
}

void PlayerScreenCore::stopLifecycleTracking()
{
    if (m_progressTimer)
        m_progressTimer->cancel();
    m_progressTimer.reset();
    disconnect(m_completion);
    // Limited to this one signal, so the links made by subscribe() stay.
    if (m_player)
        disconnect(m_player.get(), &HostPlayer::completionStreamFailed, this, nullptr);
}

QCoro::Task<bool> PlayerScreenCore::claimSurfaceAfterFirstFrame()
{
    const Lifetime life(m_disposal);
    auto frame = m_screen.window->endOfFrame();
    co_await std::move(frame);
    if (!life || !live())
        co_return false;
    m_screen.host->claimSurface(PlaybackSurfaceKind::expanded, mediaKey());
    co_return true;
}

QCoro::Task<> PlayerScreenCore::saveWatchProgress()
{
    const qint64 position = readPosition();
    const qint64 duration = readDuration();
    // Without this check, a missing player or unknown duration would store position 0 over the
    // real progress.
    if (duration >= 1)
        m_screen.progress->savePosition(m_inputs.download.id, position, duration);
    co_return;
}

QCoro::Task<> PlayerScreenCore::onPlaybackCompleted()
{
    const Lifetime life(this);
    if (disposed())
        co_return;
    m_screen.progress->onPlaybackEnd(m_inputs.download.id);
    auto saving = saveWatchProgress();
    co_await std::move(saving);
    if (!life)
        co_return;
    // An empty queue, or its end without repeat, leaves the screen at the end.
    const std::optional<DownloadEntity> next = m_screen.queue->next();
    // The screen may have been closed or disposed during the save while the object lives on;
    // live() then stops it from opening another one.
    if (next && live())
        navigateToQueueItem(*next);
}

} // namespace korvel
