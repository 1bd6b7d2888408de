/*
 * Plays one download in the right panel, or shows its image, and shares the playback surface with
 * the mini, picture-in-picture and expanded players. A start claims the surface after the frame,
 * then initializePlayer creates, registers, prepares and wires a player; losing the surface drops
 * it, and a freed surface is claimed again. Setters signal only real changes, while commands go to
 * the player through safe. Code that touches the model after a wait must first check its Lifetime
 * or live(), because the view may be gone by then.
 */
#include "features/download_detail/presentation/panel_player_model.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/required_port.h"
#include "features/download_detail/domain/panel_time.h"
#include "features/download_detail/presentation/frame_scheduler.h"
#include "features/download_detail/presentation/panel_player_source.h"
#include "features/download_list/presentation/download_files.h"
#include "features/playback_state/domain/host_player.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/domain/player_manager.h"
#include "features/playback_state/domain/player_overlay_lifecycle_service.h"
#include "features/playback_state/domain/player_safety.h"
#include "features/playback_state/domain/player_startup_guard.h"
#include "features/playback_state/domain/watch_progress_service.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

using namespace std::chrono_literals;

constexpr auto positionStep = 100ms;
constexpr qint64 seekStepMs = 10'000;
constexpr double volumeStep = 0.05;
// A resume seek that lands this close counts as there.
constexpr qint64 resumeToleranceMs = 800;

// Tells whether a second attempt is worth making: a step that timed out or a disposed player
// qualifies, while any other error, such as a path outside the download folder, is final. An
// exception_ptr shows its type only when thrown again.
bool retriable(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PlayerStartupTimeout&) {
        return true;
    } catch (...) {
        return isDisposedPlayerError(error);
    }
}

QString failureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PlayerStartupTimeout& timeout) {
        return timeout.text();
    } catch (...) {
        return errorText(error);
    }
}

} // namespace

PanelPlayerModel::Deps PanelPlayerModel::required(Deps deps)
{
    constexpr const char* owner = "PanelPlayerModel";
    requiredPort(deps.players, owner, "players");
    requiredPort(deps.registry, owner, "player registry");
    requiredPort(deps.session, owner, "surface session");
    requiredPort(deps.prefs, owner, "player preferences");
    requiredPort(deps.progress, owner, "watch progress");
    requiredPort(deps.queue, owner, "play queue");
    requiredPort(deps.timers, owner, "timers");
    requiredPort(deps.frames, owner, "end of frame");
    requiredPort(deps.next, owner, "next download");
    requiredPort(deps.miniPlayerPresence, owner, "mini player presence");
    requiredPort(deps.miniPlayerOpener, owner, "mini player");
    requiredPort(deps.fullPlayer, owner, "full player");
    requiredPort(deps.desktop, owner, "desktop");
    return deps;
}

// The path is derived from m_download, as the download parameter has been moved from by then.
// Files that are neither video nor audio stop early and never watch the session or claim the
// surface.
PanelPlayerModel::PanelPlayerModel(Deps deps, DownloadEntity download, Start start, QObject* parent)
    : QObject(parent)
    , m_deps(required(std::move(deps)))
    , m_download(std::move(download))
    , m_path(DownloadFiles::containedPath(m_download))
    , m_panelVisible(start.panelVisible)
    , m_autoPlay(start.autoPlay)
{
    m_isVideo = FileUtils::isVideoFile(m_download.filename);
    m_isAudio = !m_isVideo && FileUtils::isAudioFile(m_download.filename);
    m_isImage = FileUtils::isImageFile(m_download.filename);
    if (!m_isVideo && !m_isAudio)
        return;
    m_lastSession = m_deps.session->state();
    m_sessionWatch = connect(m_deps.session.get(), &PlaybackSurfaceSessionNotifier::stateChanged, this,
                             &PanelPlayerModel::onSessionChanged);
    const PlaybackSurfaceSession& session = m_lastSession;
    if (m_panelVisible && (!session.kind || session.kind == PlaybackSurfaceKind::rightPanel)) {
        scheduleInitialClaim();
    } else {
        // With the panel hidden or the surface held elsewhere nothing is loading, so startup
        // counts as settled; a later change of visibility or owner can start the player.
        m_suspended = true;
        m_startupSettled = true;
    }
}

PanelPlayerModel::~PanelPlayerModel()
{
    // Ended first, so that pending continuations find their Lifetime over and leave the model
    // alone.
    m_disposal.end();
    disconnect(m_sessionWatch);
    unwire();
    if (m_player && m_durationMs >= 1)
        savePosition();
    dropPlayer(true);
    const std::shared_ptr<PlaybackSurfaceSessionNotifier> session = m_deps.session;
    const QString key = QString::number(m_download.id);
    // The release waits for the frame's end, when the model is already destroyed, so it captures
    // the session and key by value and not this.
    if (session)
        m_deps.frames->afterFrame([session, key] { session->release(PlaybackSurfaceKind::rightPanel, key); });
}

// The order of the tests decides: a startup error hides another owner, and another owner hides the
// skeleton. A media download without a player shows the skeleton even when startup is settled.
PanelPlayerModel::View PanelPlayerModel::view() const
{
    if (m_isImage)
        return m_path && QFileInfo::exists(*m_path) ? View::Image : View::ImageMissing;
    if (!m_isVideo && !m_isAudio)
        return View::Unsupported;
    if (m_startupError)
        return View::Error;
    if (otherOwner())
        return View::OtherOwner;
    if (!m_startupSettled || !m_player)
        return View::Skeleton;
    return View::Player;
}

QString PanelPlayerModel::fileUrl() const { return m_path ? QUrl::fromLocalFile(*m_path).toString() : QString(); }

// Hidden until startup settles, so a view does not attach to a player that a failed attempt may
// still drop.
QObject* PanelPlayerModel::playerObject() const { return m_startupSettled ? m_player.get() : nullptr; }

QString PanelPlayerModel::ownerKind() const
{
    const PlaybackSurfaceSession& session = m_deps.session->state();
    if (!otherOwner())
        return {};
    switch (*session.kind) {
    case PlaybackSurfaceKind::miniPlayer: return QStringLiteral("miniPlayer");
    case PlaybackSurfaceKind::pictureInPicture: return QStringLiteral("pictureInPicture");
    default: return QStringLiteral("expanded");
    }
}

// Whole speeds lose their decimals, others get two: 2.0 reads 2× and 1.5 reads 1.50×. The small
// tolerance absorbs rounding in the stored double.
QString PanelPlayerModel::speedLabel() const
{
    const bool whole = std::abs(m_speed - std::round(m_speed)) < 1e-9;
    return QString::number(m_speed, 'f', whole ? 0 : 2) + QStringLiteral("×");
}

QString PanelPlayerModel::formatTime(double milliseconds) const { return formatPanelDuration(qint64(milliseconds)); }

QString PanelPlayerModel::playerId() const
{
    return (m_isVideo ? QStringLiteral("panel_video_") : QStringLiteral("panel_audio_")) + QString::number(m_download.id);
}

bool PanelPlayerModel::ownsSurface() const
{
    return m_deps.session->state().owns(PlaybackSurfaceKind::rightPanel, QString::number(m_download.id));
}

bool PanelPlayerModel::otherOwner() const
{
    const PlaybackSurfaceSession& session = m_deps.session->state();
    return session.kind && !ownsSurface();
}

// Visibility and owner are checked again in the callback, since either may have changed while the
// frame was drawn. A surface that is free or already the right panel's may be claimed.
void PanelPlayerModel::scheduleInitialClaim()
{
    m_deps.frames->afterFrame([this, life = Lifetime(m_disposal)] {
        if (!life || !m_panelVisible)
            return;
        const PlaybackSurfaceSession& session = m_deps.session->state();
        if (session.kind && session.kind != PlaybackSurfaceKind::rightPanel)
            return;
        claimForControlledStart();
        detach(initializePlayer(m_autoPlay, std::nullopt), this);
    });
}

// The claim changes the session and so can reach onSessionChanged, which starts a player for a new
// owner. m_claimingPanel holds that back because the callers start one themselves with their own
// autoplay and position; it is cleared on a throw too, or later ownership would not start a
// player.
void PanelPlayerModel::claimForControlledStart()
{
    m_claimingPanel = true;
    try {
        m_deps.session->claim(PlaybackSurfaceKind::rightPanel, m_download.id);
    } catch (...) {
        m_claimingPanel = false;
        throw;
    }
    m_claimingPanel = false;
}

// Brings up one player: preferences, volume, rate, open, resume seek, wiring and, if wanted, play,
// with a time limit on each step that waits. A retriable failure of attempt 0 is repeated once;
// other failures, and a second one, end in m_startupError.
QCoro::Task<> PanelPlayerModel::initializePlayer(bool autoplay, std::optional<qint64> resumeMs, int attempt)
{
    // Overlapping triggers cannot create two players: a call returns at once while a player exists
    // or a startup is under way.
    if (m_initializing || m_player || !m_panelVisible || !ownsSurface() || !live())
        co_return;
    const Lifetime life(m_disposal);
    m_initializing = true;
    m_startupError.reset();
    m_suspended = false;
    const std::shared_ptr<PipPlayer> player = m_deps.players->createPlayer(m_isVideo);
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QString id = QString::number(m_download.id);
    const QString attemptText = QString::number(attempt + 1);
    appLogger().debug(QStringLiteral("Right-panel player startup began for download ") + id + QStringLiteral(" (attempt ") +
                      attemptText + QLatin1Char(')'));
    m_player = player;
    m_deps.registry->registerPlayer(playerId(), player);
    const std::shared_ptr<TimerSource> timers = m_deps.timers;
    bool played = false;
    // Stops silently once the view has gone.
    const auto gone = [&life] { return !life; };
    // Exceptions from the steps end up in started, so cleanup and retry sit in one place below.
    // The body captures locals by reference, which holds because this coroutine's frame waits for
    // it.
    auto starting = runCatching<void>([&]() -> QCoro::Task<> {
        auto reading = guardPlayerStartupStep(*timers, m_deps.prefs->getPrefs(m_download.url), QStringLiteral("preferences"),
                                              3s);
        const std::optional<PlayerPrefs> prefs = co_await std::move(reading);
        if (gone())
            co_return;
        // Missing preferences mean full volume and speed 1. The model keeps volume from 0 to 1 and
        // the player gets it times 100, so 0.8 is sent as 80.
        m_volume = std::clamp(prefs ? prefs->volume : 1.0, 0.0, 1.0);
        m_speed = prefs ? prefs->speed : 1.0;
        Q_EMIT volumeChanged();
        Q_EMIT speedChanged();
        auto volume = guardPlayerStartupStep(*timers, player->setVolume(m_volume * 100), QStringLiteral("volume"), 3s);
        co_await std::move(volume);
        if (gone())
            co_return;
        auto rate = guardPlayerStartupStep(*timers, player->setRate(m_speed), QStringLiteral("rate"), 3s);
        co_await std::move(rate);
        if (gone())
            co_return;
        if (!m_path)
            throw std::runtime_error("the file lies outside its download folder");
        auto opening = guardPlayerStartupStep(*timers, player->open(*m_path), QStringLiteral("open"), 12s);
        co_await std::move(opening);
        if (gone())
            co_return;
        syncSnapshot();
        const std::optional<qint64> target = resumeMs ? resumeMs : savedResumePosition();
        if (target) {
            auto seeking = guardPlayerStartupStep(*timers, seekToResume(player, *target), QStringLiteral("resume_seek"), 5s);
            co_await std::move(seeking);
            if (gone())
                co_return;
            syncSnapshot();
        }
        // Wired only after opening and seeking, so the changes those cause do not reach the view
        // as playback events.
        wire();
        // Playback wanted while the panel is hidden is kept for later: autoplay true and not
        // visible gives playNow false and m_playWhenVisible true. When visible, the wish is used
        // up and play runs now.
        const bool wants = autoplay || m_playWhenVisible;
        const bool playNow = wants && m_panelVisible;
        m_playWhenVisible = wants && !m_panelVisible;
        if (playNow) {
            setPlayingShown(true);
            auto playing = guardPlayerStartupStep(*timers, player->play(), QStringLiteral("play"), 3s);
            co_await std::move(playing);
            if (gone())
                co_return;
            // The panel may have been hidden while play was pending; then the player is paused
            // again and the wish kept for the next showing.
            if (m_panelVisible) {
                played = true;
            } else {
                auto pausing = guardPlayerStartupStep(*timers, player->pause(), QStringLiteral("visibility_pause"), 3s);
                co_await std::move(pausing);
                if (gone())
                    co_return;
                m_playWhenVisible = true;
            }
        }
    });
    const Caught<void> started = co_await std::move(starting);
    if (gone())
        co_return;
    if (started.isFailure()) {
        const std::exception_ptr failure = started.exceptionOrNull();
        const QString text = failureText(failure);
        appLogger().warning(QStringLiteral("Right-panel player startup failed for download ") + id +
                            QStringLiteral(" (attempt ") + attemptText + QStringLiteral("): ") + text);
        unwire();
        // m_player may have been cleared or replaced during the waits, and another player must not
        // be dropped here.
        if (m_player == player)
            dropPlayer(true);
        // Must be cleared before the retry below, whose entry check would otherwise return at
        // once.
        m_initializing = false;
        if (attempt == 0 && retriable(failure)) {
            auto waiting = timers->delay(retryDelay);
            co_await std::move(waiting);
            if (gone())
                co_return;
            auto again = initializePlayer(autoplay, resumeMs, attempt + 1);
            co_await std::move(again);
            co_return;
        }
        m_startupError = text;
        m_startupSettled = true;
        Q_EMIT viewChanged();
        co_return;
    }
    syncSnapshot(played ? std::optional<bool>(true) : std::nullopt);
    m_startupSettled = true;
    Q_EMIT viewChanged();
    appLogger().debug(QStringLiteral("Right-panel player ready for download ") + id + QStringLiteral(" in ") +
                      QString::number(stopwatch.elapsed()) + QStringLiteral("ms (attempt ") + attemptText +
                      QLatin1Char(')'));
    m_initializing = false;
}

// Gives none when there is next to nothing to resume: a position of 500 ms or less, or progress of
// 0.9 or more. So 501 ms at a fraction of 0.3 is resumed, while a fraction of 0.95 starts over.
std::optional<qint64> PanelPlayerModel::savedResumePosition() const
{
    const std::optional<WatchProgress> saved = m_deps.progress->getProgress(m_download.id);
    if (!saved || saved->positionMs <= 500 || saved->fraction() >= 0.9)
        return std::nullopt;
    return saved->positionMs;
}

// Seeks, waits 90 ms and seeks once more if the player fell short. For a target of 60000, a player
// already at 59300 is close enough and gets no seek; after a seek, 59200 passes (59200 + 800 =
// 60000) and 59100 triggers the second one. Landing past the target is accepted.
QCoro::Task<> PanelPlayerModel::seekToResume(std::shared_ptr<PipPlayer> player, qint64 targetMs)
{
    if (targetMs <= 500)
        co_return;
    const Lifetime life(m_disposal);
    if (std::abs(player->positionMs() - targetMs) <= resumeToleranceMs) {
        setPosition(targetMs);
        co_return;
    }
    auto seeking = player->seek(targetMs);
    co_await std::move(seeking);
    if (!life)
        co_return;
    setPosition(targetMs);
    auto settling = m_deps.timers->delay(90ms);
    co_await std::move(settling);
    if (!life || player->positionMs() + resumeToleranceMs >= targetMs)
        co_return;
    auto again = player->seek(targetMs);
    co_await std::move(again);
    if (life)
        setPosition(targetMs);
}

// Old connections go first, so wiring twice does not double the handlers.
void PanelPlayerModel::wire()
{
    unwire();
    PipPlayer* player = m_player.get();
    m_completionSeen = false;
    m_wiring.push_back(connect(player, &HostPlayer::playingChanged, this, [this](bool playing) { setPlayingShown(playing); }));
    m_wiring.push_back(connect(player, &HostPlayer::completedChanged, this, [this, player](bool completed) {
        if (!completed) {
            m_completionSeen = false;
            return;
        }
        // m_completionSeen lets one completion through until the player reports completed as false
        // again, and the pointer test ignores a player that is no longer the current one.
        if (m_completionSeen || m_player.get() != player)
            return;
        m_completionSeen = true;
        detach(onCompleted(), this);
    }));
    m_wiring.push_back(connect(player, &HostPlayer::completionStreamFailed, this, [this](const QString& error) {
        if (!isDisposedPlayerError(error) || !live())
            return;
        const bool wasPlaying = m_playing;
        unwire();
        m_player.reset();
        m_startupSettled = false;
        Q_EMIT viewChanged();
        if (m_panelVisible)
            detach(initializePlayer(wasPlaying, m_positionMs > 0 ? std::optional<qint64>(m_positionMs) : std::nullopt), this);
    }));
    // The position and the duration are read at most every 100 ms.
    m_progressTimer = m_deps.timers->periodic(positionStep, [this, player] {
        // The raw pointer is compared before use, so a tick that comes after a swap does not read
        // a player the model has let go.
        if (m_player.get() != player)
            return;
        try {
            setDurationShown(player->durationMs());
            const qint64 position = player->positionMs();
            // Smaller moves are not announced: with 5000 shown, 5060 is ignored and 5100 is taken.
            if (std::abs(position - m_positionMs) >= positionStep.count())
                setPosition(position);
        } catch (...) {
            // A disposed player shows its last values.
        }
    });
}

void PanelPlayerModel::unwire()
{
    for (const QMetaObject::Connection& connection : m_wiring)
        disconnect(connection);
    m_wiring.clear();
    m_progressTimer.reset();
    m_saveTimer.reset();
}

void PanelPlayerModel::syncSnapshot(std::optional<bool> playingOverride)
{
    if (!live() || !m_player)
        return;
    try {
        setPlayingShown(playingOverride.value_or(m_player->playing()));
        setDurationShown(m_player->durationMs());
        setPosition(m_player->positionMs());
    } catch (...) {
        // A disposed player keeps the values last shown.
    }
}

void PanelPlayerModel::setPosition(qint64 positionMs)
{
    if (!live() || positionMs == m_positionMs)
        return;
    m_positionMs = positionMs;
    Q_EMIT positionChanged();
}

void PanelPlayerModel::setPlayingShown(bool playing)
{
    if (!live() || playing == m_playing)
        return;
    m_playing = playing;
    // The save timer is created on the first playing report and stays through pauses, when its
    // callback saves nothing; it is created anew once unwire has cleared it.
    if (playing && !m_saveTimer && m_player) {
        m_saveTimer = m_deps.timers->periodic(progressInterval, [this] {
            if (live() && m_playing && m_durationMs >= 1)
                savePosition();
        });
    }
    Q_EMIT playingChanged();
}

void PanelPlayerModel::setDurationShown(qint64 durationMs)
{
    if (!live() || durationMs == m_durationMs)
        return;
    m_durationMs = durationMs;
    Q_EMIT durationChanged();
}

void PanelPlayerModel::savePosition()
{
    if (m_durationMs >= 1)
        m_deps.progress->savePosition(m_download.id, m_positionMs, m_durationMs);
}

// m_player is emptied before the registry is called, so anything that call sets off finds no
// player here. expandFullscreen passes false because its player goes on in the full window.
void PanelPlayerModel::dropPlayer(bool dispose)
{
    const std::shared_ptr<PipPlayer> player = std::exchange(m_player, nullptr);
    if (player)
        m_deps.registry->unregisterPlayer(playerId(), dispose, player.get());
}

// Compares the owner before and after a change. Losing the surface drops the player, gaining it
// starts one at the last shown position without autoplay, and a surface with no owner is claimed
// after the frame; that claim comes back here as a gain.
void PanelPlayerModel::onSessionChanged()
{
    const PlaybackSurfaceSession previous = std::exchange(m_lastSession, m_deps.session->state());
    if (!live())
        return;
    const QString key = QString::number(m_download.id);
    const bool wasOwner = previous.owns(PlaybackSurfaceKind::rightPanel, key);
    const bool isOwner = m_lastSession.owns(PlaybackSurfaceKind::rightPanel, key);
    if (wasOwner && !isOwner && m_player)
        suspendPlayer();
    Q_EMIT viewChanged();
    if (!m_panelVisible)
        return;
    if (isOwner && !m_player && !m_claimingPanel) {
        m_suspended = false;
        detach(initializePlayer(false, m_positionMs), this);
    } else if (!m_lastSession.kind && !m_reclaimScheduled) {
        // One pending reclaim is enough. The callback checks the owner again, as another player
        // may have taken the surface by then.
        m_reclaimScheduled = true;
        m_deps.frames->afterFrame([this, life = Lifetime(m_disposal)] {
            if (!life)
                return;
            m_reclaimScheduled = false;
            if (m_panelVisible && !m_player && !m_deps.session->state().kind)
                m_deps.session->claim(PlaybackSurfaceKind::rightPanel, m_download.id);
        });
    }
}

void PanelPlayerModel::suspendPlayer()
{
    unwire();
    dropPlayer(true);
    m_suspended = true;
    if (live()) {
        m_startupSettled = true;
        setPlayingShown(false);
        Q_EMIT viewChanged();
    }
}

void PanelPlayerModel::safe(std::function<QCoro::Task<>(PipPlayer&)> command)
{
    if (const std::shared_ptr<PipPlayer> player = m_player) {
        // The lambda captures nothing and takes player and command as parameters, which live in
        // its coroutine frame until the command ends. A command that is itself a lambda coroutine
        // reads its captures from that stored closure after each wait, so the closure must not die
        // earlier.
        auto run = [](std::shared_ptr<PipPlayer> held, std::function<QCoro::Task<>(PipPlayer&)> step) -> QCoro::Task<> {
            auto doing = step(*held);
            co_await std::move(doing);
        };
        safeCall(run(player, std::move(command)), this);
    }
}

void PanelPlayerModel::requestAutoPlay() { requestPlayback(); }

// Without a visible panel and a settled player the wish is only noted in m_playWhenVisible, which
// the startup or the next showing picks up. Otherwise playing is shown at once and synchronised
// after the player has answered.
void PanelPlayerModel::requestPlayback()
{
    if (!m_panelVisible || !m_startupSettled || !m_player) {
        m_playWhenVisible = true;
        return;
    }
    m_playWhenVisible = false;
    setPlayingShown(true);
    const std::shared_ptr<PipPlayer> player = m_player;
    safe([this, life = Lifetime(m_disposal), player](PipPlayer& target) -> QCoro::Task<> {
        auto playing = target.play();
        co_await std::move(playing);
        if (!life || m_player != player)
            co_return;
        if (m_panelVisible) {
            syncSnapshot(true);
            co_return;
        }
        auto pausing = target.pause();
        co_await std::move(pausing);
        if (life && m_player == player)
            syncSnapshot(false);
    });
}

void PanelPlayerModel::setPanelVisible(bool visible)
{
    if (visible == m_panelVisible)
        return;
    m_panelVisible = visible;
    Q_EMIT panelVisibleChanged();
    onVisibilityChanged();
}

void PanelPlayerModel::onVisibilityChanged()
{
    if (!live() || (!m_isVideo && !m_isAudio))
        return;
    // Hiding pauses a playing player and does not set m_playWhenVisible, so showing the panel
    // again leaves it paused unless playback is requested in between.
    if (!m_panelVisible) {
        if (m_player && m_playing) {
            setPlayingShown(false);
            const std::shared_ptr<PipPlayer> player = m_player;
            safe([this, life = Lifetime(m_disposal), player](PipPlayer& target) -> QCoro::Task<> {
                auto pausing = target.pause();
                co_await std::move(pausing);
                if (life && m_player == player)
                    syncSnapshot(false);
            });
        }
        return;
    }
    if (!m_player) {
        const PlaybackSurfaceSession& session = m_deps.session->state();
        if (!m_initializing && (!session.kind || session.kind == PlaybackSurfaceKind::rightPanel))
            scheduleInitialClaim();
    } else if (m_playWhenVisible && m_startupSettled) {
        requestPlayback();
    }
}

// Records the end, then follows the queue; a download that is not in it just stops. The first
// entry with this id is made current before the next is asked for, so with currentIndex 0 and this
// download at 2, the queue jumps to 2 and advances from there.
QCoro::Task<> PanelPlayerModel::onCompleted()
{
    if (m_handlingCompletion)
        co_return;
    m_handlingCompletion = true;
    m_deps.progress->onPlaybackEnd(m_download.id);
    const PlaybackQueueState& queue = m_deps.queue->state();
    int index = -1;
    for (int i = 0; i < queue.items.size(); ++i) {
        if (queue.items[i].id == m_download.id) {
            index = i;
            break;
        }
    }
    if (index >= 0) {
        if (queue.currentIndex != index)
            m_deps.queue->jumpTo(index);
        const std::optional<DownloadEntity> next = m_deps.queue->next();
        if (next && live()) {
            if (next->id != m_download.id) {
                safe([](PipPlayer& target) { return target.pause(); });
                m_deps.next->showNext(*next);
                co_return;
            }
            safe([](PipPlayer& target) -> QCoro::Task<> {
                auto seeking = target.seek(0);
                co_await std::move(seeking);
                auto playing = target.play();
                co_await std::move(playing);
            });
        }
    }
    m_handlingCompletion = false;
}

// Clears the error and the settled mark, then starts over as a first attempt at the last shown
// position, or at the saved one when that is 0.
void PanelPlayerModel::retry()
{
    if (m_initializing || !live() || !m_panelVisible)
        return;
    const bool autoplay = m_playWhenVisible || m_playing;
    m_startupError.reset();
    m_startupSettled = false;
    Q_EMIT viewChanged();
    if (!ownsSurface())
        claimForControlledStart();
    detach(initializePlayer(autoplay, m_positionMs > 0 ? std::optional<qint64>(m_positionMs) : std::nullopt), this);
}

void PanelPlayerModel::togglePlayPause()
{
    if (!m_player)
        return;
    // The player is asked for its real state, as the shown one can lag; if it throws, the shown
    // state decides.
    bool wasPlaying = m_playing;
    try {
        wasPlaying = m_player->playing();
    } catch (...) {
    }
    setPlayingShown(!wasPlaying);
    const Lifetime life(this);
    safe([this, life, wasPlaying](PipPlayer& target) -> QCoro::Task<> {
        auto toggling = wasPlaying ? target.pause() : target.play();
        co_await std::move(toggling);
        if (life)
            syncSnapshot(!wasPlaying);
    });
}

void PanelPlayerModel::seek(double positionMs)
{
    const qint64 target = std::max<qint64>(0, qint64(positionMs));
    setPosition(target);
    safe([target](PipPlayer& player) { return player.seek(target); });
}

void PanelPlayerModel::setVolume(double volume) { detach(setVolumeTask(volume), this); }

void PanelPlayerModel::setSpeed(double speed) { detach(setSpeedTask(speed), this); }

QCoro::Task<> PanelPlayerModel::setVolumeTask(double volume)
{
    if (!m_player)
        co_return;
    m_volume = std::clamp(volume, 0.0, 1.0);
    Q_EMIT volumeChanged();
    const double engine = m_volume * 100;
    safe([engine](PipPlayer& player) { return player.setVolume(engine); });
    auto saving = savePrefs();
    co_await std::move(saving);
}

QCoro::Task<> PanelPlayerModel::setSpeedTask(double speed)
{
    if (!m_player)
        co_return;
    m_speed = speed;
    Q_EMIT speedChanged();
    safe([speed](PipPlayer& player) { return player.setRate(speed); });
    auto saving = savePrefs();
    co_await std::move(saving);
}

// Only the panel's two fields change: the tracks, the subtitle size and
// delay chosen in the full-window player stay as stored.
QCoro::Task<> PanelPlayerModel::savePrefs()
{
    // What the save needs is copied to locals, so it can finish after the model is destroyed.
    const std::shared_ptr<PlayerPrefsService> prefs = m_deps.prefs;
    const QString url = m_download.url;
    const double volume = m_volume;
    const double speed = m_speed;
    auto reading = prefs->getPrefs(url);
    PlayerPrefs record = (co_await std::move(reading)).value_or(PlayerPrefs{});
    record.volume = volume;
    record.speed = speed;
    auto saving = prefs->savePrefs(url, record);
    co_await std::move(saving);
}

// Muting remembers the volume: 0.6 goes to 0 and the next press brings 0.6 back. With nothing
// remembered it returns to full volume.
void PanelPlayerModel::toggleMute()
{
    if (m_volume > 0) {
        m_volumeBeforeMute = m_volume;
        setVolume(0);
    } else {
        setVolume(m_volumeBeforeMute > 0 ? m_volumeBeforeMute : 1.0);
    }
}

bool PanelPlayerModel::handleKey(int key, bool autoRepeat)
{
    // A held key's repeats are reported as not handled, so one press makes one step.
    if (autoRepeat)
        return false;
    switch (key) {
    case Qt::Key_Space: togglePlayPause(); return true;
    // Steps of 10 s stop at the ends: left at 4000 gives 0, and right at 55000 in a file of 60000
    // gives 60000.
    case Qt::Key_Left: seek(double(std::max<qint64>(0, m_positionMs - seekStepMs))); return true;
    case Qt::Key_Right: seek(double(std::min(m_positionMs + seekStepMs, m_durationMs))); return true;
    case Qt::Key_Up: setVolume(std::clamp(m_volume + volumeStep, 0.0, 1.0)); return true;
    case Qt::Key_Down: setVolume(std::clamp(m_volume - volumeStep, 0.0, 1.0)); return true;
    case Qt::Key_M: toggleMute(); return true;
    default: return false;
    }
}

void PanelPlayerModel::moveToMiniPlayer()
{
    const QString key = QString::number(m_download.id);
    if (!m_isVideo || !m_player || !ownsSurface() || m_deps.miniPlayerPresence->miniPlayerOpen())
        return;
    const std::shared_ptr<PipPlayer> player = m_player;
    syncSnapshot();
    savePosition();
    unwire();
    PlayerOverlayLifecycleService::transferVideoToPip(key, playerId(), *m_deps.registry);
    // Cleared before the claim below, since onSessionChanged drops a player the model still holds
    // when it loses the surface, and this one must live on in the floating video.
    m_player.reset();
    m_suspended = true;
    m_startupSettled = false;
    m_deps.session->claim(PlaybackSurfaceKind::miniPlayer, key);
    m_deps.miniPlayerOpener->openMiniPlayer(MiniVideoPlayerState{player, m_download, key, m_positionMs, std::nullopt});
    Q_EMIT viewChanged();
}

void PanelPlayerModel::expandFullscreen()
{
    if (!m_player)
        return;
    const std::shared_ptr<PipPlayer> player = m_player;
    syncSnapshot();
    const qint64 position = m_positionMs;
    const bool wasPlaying = m_playing;
    savePosition();
    unwire();
    // Unregistered without disposing, as the same player continues in the full window; it must
    // also leave m_player before the claim, or onSessionChanged would dispose it.
    dropPlayer(false);
    m_suspended = true;
    m_deps.session->claim(PlaybackSurfaceKind::expanded, m_download.id);
    m_startupSettled = false;
    setPlayingShown(false);
    Q_EMIT viewChanged();
    const Lifetime life(this);
    m_deps.fullPlayer->openFullPlayer(m_download, player, position, wasPlaying,
                                      [this, life, position](std::optional<PlayerHandoffResult> result) {
                                          if (life)
                                              handBack(result, position);
                                      });
}

// A result that does not ask to resume only updates the shown position and state, leaving the
// panel without a player. Otherwise startup runs again at the returned position; with no result it
// uses the position at hand-over and does not ask for autoplay.
void PanelPlayerModel::handBack(std::optional<PlayerHandoffResult> result, qint64 positionMs)
{
    if (!live())
        return;
    if (result && !result->resume) {
        m_suspended = true;
        m_startupSettled = true;
        setPlayingShown(result->playing);
        setPosition(result->positionMs);
        Q_EMIT viewChanged();
        return;
    }
    const bool autoplay = result && result->playing;
    const qint64 resume = result ? result->positionMs : positionMs;
    setPosition(resume);
    // A reclaim of the freed surface may have started the player already.
    m_playWhenVisible = m_playWhenVisible || autoplay;
    // If a startup is already running, the initializePlayer call below returns at once, and that
    // startup reads m_playWhenVisible once it has wired its player.
    claimForControlledStart();
    detach(initializePlayer(autoplay, resume), this);
}

void PanelPlayerModel::openFullPlayerForFile()
{
    m_deps.fullPlayer->openPlayerFor(m_download);
}

void PanelPlayerModel::revealFile()
{
    m_deps.desktop->revealFile(m_download);
}

void PanelPlayerModel::openImage()
{
    if (m_path)
        m_deps.fullPlayer->openImageViewer(m_download);
}

} // namespace korvel
