/*
 * Runs the floating video and the audio mini player on state cells that other surfaces share. A
 * start opens the file on a fresh player first, then registers it, claims the surface, publishes
 * the state and puts the other floating player away before playback begins. Displaced players go
 * through retire(), which stores the resume point and disposes them a frame later. The views hear
 * of it through the single changed() signal, fed by the session and both cells and muted while
 * m_holdChanged is set. Coroutines that touch the host after a wait test a Lifetime first.
 */
#include "features/player/presentation/floating_video_host.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/playback_state/presentation/playback_surface_session.h"
#include "features/playback_state/domain/player_manager.h"
#include "features/player/domain/media_player.h"
#include "features/player/domain/mini_player_positions.h"
#include "features/player/presentation/mini_player_rules.h"

#include <QDir>
#include <QPointer>

namespace korvel {

namespace {

QString pathOf(const DownloadEntity& download) { return QDir(download.savePath).filePath(download.filename); }

MediaPlayer* mediaPlayerOf(const std::optional<MiniVideoPlayerState>& state)
{
    // Null also when the state holds a PipPlayer of another type. The pointer is borrowed:
    // ownership stays with the shared pointer in the state.
    return state ? qobject_cast<MediaPlayer*>(state->player.get()) : nullptr;
}

} // namespace

// m_quickEdit reads m_services during initialisation, so m_services has to stay declared ahead of
// it in the class.
FloatingVideoHost::FloatingVideoHost(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_quickEdit(new QuickEditState(m_services.quickEdit, this))
{
    constexpr const char* owner = "FloatingVideoHost";
    // These checks come before the connections and the timer below, which dereference several of
    // the same ports.
    requiredPort(m_services.players, owner, "PlayerFactory");
    requiredPort(m_services.settings, owner, "PlayerSettings");
    requiredPort(m_services.controls, owner, "FloatingPlayerControls");
    requiredPort(m_services.pip, owner, "PipWindowStarter");
    requiredPort(m_services.window, owner, "PlayerHostWindow");
    requiredPort(m_services.positions, owner, "MiniPlayerPositionService");
    requiredPort(m_services.progress, owner, "WatchProgressService");
    requiredPort(m_services.queue, owner, "PlaybackQueueNotifier");
    requiredPort(m_services.timers, owner, "TimerSource");
    requiredPort(m_services.registry, owner, "PlayerManager");
    requiredPort(m_services.session, owner, "PlaybackSurfaceSessionNotifier");
    requiredPort(m_services.videoState, owner, "floating video state");
    requiredPort(m_services.audioState, owner, "audio mini player state");
    requiredPort(m_services.playerScreenshots, owner, "VideoScreenshotter");
    requiredPort(m_services.desktop, owner, "DesktopFiles");
    requiredPort(m_services.playerFfmpeg, owner, "PlayerFfmpegTools");
    requiredPort(m_services.playerTrim, owner, "VideoTrimmer");
    requiredPort(m_services.fullscreen, owner, "fullscreen state");
    // Another surface may write the shared states too: the views follow either.
    const auto follow = [this](StateNotifierBase* source) {
        // A signal that arrives while the flag is set is dropped, not queued. Code that sets the
        // flag must therefore cause a later changed() itself, or the views keep the old picture.
        connect(source, &StateNotifierBase::stateChanged, this, [this] {
            if (!m_holdChanged)
                Q_EMIT changed();
        });
    };
    follow(m_services.session.get());
    follow(m_services.videoState.get());
    follow(m_services.audioState.get());
    // The callback holds a bare pointer to the host; the handle is kept so that the destructor can
    // cancel it.
    m_resumeTimer = m_services.timers->periodic(m_services.resumeInterval, [this] { saveWhilePlaying(); });
}

FloatingVideoHost::~FloatingVideoHost()
{
    // Raised before the screens are deleted, so whatever their destruction runs in the host
    // already sees it.
    m_destroying = true;
    if (m_resumeTimer)
        m_resumeTimer->cancel();
    // Left to QObject's own child clean-up, the screens would be deleted only after m_services was
    // gone. A screen that has already closed reads as null here, and deleting null does nothing.
    delete m_audioScreen.data();
    delete m_videoScreen.data();
    delete m_imageViewer.data();
    // The views go with the engine first; the players are freed here, and
    // the shared states, which outlive the host, let go of them.
    m_services.registry->disposeAll();
    // Without these two lines, clearing the states below would emit changed() from a host that is
    // halfway through its destruction.
    disconnect(m_services.videoState.get(), nullptr, this, nullptr);
    disconnect(m_services.audioState.get(), nullptr, this, nullptr);
    m_services.videoState->set(std::nullopt);
    m_services.audioState->set(std::nullopt);
}

std::optional<std::pair<PlaybackSurfaceKind, QString>> FloatingVideoHost::surface() const
{
    const PlaybackSurfaceSession& session = m_services.session->state();
    // The kind alone decides whether a surface is held; a media key without one is not reported.
    if (!session.kind)
        return std::nullopt;
    return std::make_pair(*session.kind, session.mediaKey);
}

MediaPlayer* FloatingVideoHost::player() const { return mediaPlayerOf(state()); }

MediaPlayer* FloatingVideoHost::fullPlayer() const { return m_videoScreen ? m_videoScreen->player() : nullptr; }

MediaPlayer* FloatingVideoHost::audioPlayer() const
{
    return audioState() ? qobject_cast<MediaPlayer*>(audioState()->player.get()) : nullptr;
}

QString FloatingVideoHost::audioFallbackThumbnail() const
{
    return audioState() ? audioState()->download.thumbnail.value_or(QString()) : QString();
}

bool FloatingVideoHost::audioShown() const
{
    // Both floating players claim the same miniPlayer kind, so the media key tells them apart:
    // while the session is on "42", an audio state keyed "41" is not drawn.
    return audioState() && m_services.session->state().owns(PlaybackSurfaceKind::miniPlayer, audioState()->mediaKey);
}

bool FloatingVideoHost::shown() const
{
    if (!state() || !m_services.session->state().owns(PlaybackSurfaceKind::miniPlayer, state()->mediaKey))
        return false;
    // A video bound to a picture-in-picture session also counts a window that is still finishing;
    // an unbound one does not ask for that.
    return !m_services.controls->pipBlocksSurface(state()->pipSessionId.has_value());
}

std::shared_ptr<MediaPlayer> FloatingVideoHost::createPlayer()
{
    // The setting is read for each new player, so a change reaches the next one opened and not
    // those already playing.
    return m_services.players->create(m_services.settings->hardwareDecodeEnabled());
}

QCoro::Task<std::shared_ptr<MediaPlayer>> FloatingVideoHost::openFresh(DownloadEntity download, qint64 startMs,
                                                                      std::function<bool()> stillWanted)
{
    // Taken before the first wait, because the host can be deleted while the file opens or seeks.
    // An exception from either leaves before anything is registered or claimed, so the player
    // shown until then is undisturbed.
    const Lifetime life(this);
    std::shared_ptr<MediaPlayer> fresh = createPlayer();
    auto opening = fresh->open(pathOf(download));
    co_await std::move(opening);
    if (startMs > 0) {
        auto seeking = fresh->seek(startMs);
        co_await std::move(seeking);
    }
    // The host is tested first, so the predicate does not run once the host is gone. An empty
    // predicate means the player is still wanted; calling it would throw.
    if (!life || (stillWanted && !stillWanted())) {
        // No registry entry exists for this player yet, so nothing else would dispose it.
        fresh->dispose();
        co_return std::shared_ptr<MediaPlayer>();
    }
    co_return fresh;
}

QCoro::Task<bool> FloatingVideoHost::play(DownloadEntity download, qint64 startMs, std::function<bool()> stillWanted)
{
    const Lifetime life(this);
    auto opening = openFresh(download, startMs, std::move(stillWanted));
    std::shared_ptr<MediaPlayer> fresh = co_await std::move(opening);
    if (!life || !fresh)
        co_return false;
    MiniVideoPlayerState next;
    next.player = fresh;
    next.download = download;
    // The key is the download's id in decimal, 42 giving "42". The registry name is built from it,
    // so two starts of one download share both.
    next.mediaKey = QString::number(download.id);
    next.startPositionMs = startMs;
    // A copy, since state() refers into the cell that setState() is about to overwrite. It also
    // keeps the old player alive until it is retired.
    const std::optional<MiniVideoPlayerState> previous = state();
    registerPlayer(floatingVideoPlayerName(next.mediaKey), fresh);
    claimSurface(PlaybackSurfaceKind::miniPlayer, next.mediaKey);
    setState(next);
    // Comes after the video is in place, so the audio player is let go only once its successor
    // owns the surface.
    putAudioAway();
    // Only a video under another key is retired. When download 42 is started again, its name
    // already belongs to the new player.
    if (previous && previous->player != fresh && previous->mediaKey != next.mediaKey)
        retire(floatingVideoPlayerName(previous->mediaKey), previous->download, previous->player);
    m_services.playback.copyFrom(*fresh, pathOf(download));
    auto playing = fresh->play();
    // Nothing of the host is used after this wait. Any step added below it would need another
    // Lifetime test.
    co_await std::move(playing);
    co_return true;
}

QCoro::Task<bool> FloatingVideoHost::playAudio(DownloadEntity download, qint64 startMs,
                                               std::function<bool()> stillWanted)
{
    const Lifetime life(this);
    auto opening = openFresh(download, startMs, std::move(stillWanted));
    std::shared_ptr<MediaPlayer> fresh = co_await std::move(opening);
    if (!life || !fresh)
        co_return false;
    MiniPlayerState next;
    next.player = fresh;
    next.download = download;
    next.mediaKey = QString::number(download.id);
    next.thumbnail = download.preferredThumbnail();
    const std::optional<MiniPlayerState> previous = audioState();
    registerPlayer(audioMiniPlayerName(next.mediaKey), fresh);
    // Surface and state change together, so the card never blinks out between songs.
    m_holdChanged = true;
    // From here the session names the new song while the state still names the old one. Going from
    // 7 to 8, audioShown() would compare "8" with "7" and hide the card for a moment.
    m_services.session->claim(PlaybackSurfaceKind::miniPlayer, next.mediaKey);
    m_holdChanged = false;
    // Written with the flag down again, so this change is the one that reaches the views.
    setAudioState(next);
    if (previous && previous->mediaKey != next.mediaKey)
        retire(audioMiniPlayerName(previous->mediaKey), previous->download, previous->player);
    // A floating video bound to the picture-in-picture window stays with it.
    if (state() && !state()->pipSessionId) {
        // Copied before the state is cleared, because retire() still needs its key, download and
        // player.
        const MiniVideoPlayerState video = *state();
        setState(std::nullopt);
        retire(floatingVideoPlayerName(video.mediaKey), video.download, video.player);
    }
    m_services.playback.copyFrom(*fresh, pathOf(download));
    auto playing = fresh->play();
    co_await std::move(playing);
    co_return true;
}

// The session is left alone: by the time play() calls this, the video has claimed it. The copy of
// the state outlives the clearing and feeds retire().
void FloatingVideoHost::putAudioAway()
{
    if (!audioState())
        return;
    const MiniPlayerState audio = *audioState();
    setAudioState(std::nullopt);
    retire(audioMiniPlayerName(audio.mediaKey), audio.download, audio.player);
}

// Runs on every tick of the resume timer, 5 seconds apart by default. Both players are looked at,
// since a video in the picture-in-picture window may exist beside the audio one. Paused players
// are skipped.
void FloatingVideoHost::saveWhilePlaying()
{
    // A video in the picture-in-picture window is stored by the window's own state.
    if (const std::optional<MiniVideoPlayerState>& video = state(); video && !video->pipSessionId && video->player->playing())
        m_services.controls->saveResumePoint(video->download, *video->player);
    if (const std::optional<MiniPlayerState>& audio = audioState(); audio && audio->player->playing())
        m_services.controls->saveResumePoint(audio->download, *audio->player);
}

// Callers replace or clear the state before they come here, so the views are already moving off
// this player when its disposal is scheduled.
void FloatingVideoHost::retire(const QString& name, const DownloadEntity& download, std::shared_ptr<PipPlayer> player)
{
    // A player left at its end has had that end recorded by the queue's advance.
    auto* media = qobject_cast<MediaPlayer*>(player.get());
    // A player that is not a MediaPlayer cannot report its end, so its position is stored in any
    // case.
    if (!(media && media->completed()))
        m_services.controls->saveResumePoint(download, *player);
    // The pointer is moved away only here, after its last use above.
    detach(disposeReplacedAfterFrame(name, std::move(player)), this);
}

QCoro::Task<> FloatingVideoHost::disposeReplacedAfterFrame(QString name, std::shared_ptr<PipPlayer> replaced)
{
    const Lifetime life(this);
    auto frame = m_services.window->endOfFrame();
    co_await std::move(frame);
    // Disposal goes by name, so the name must still mean this player. If 42 gives way to 43 and is
    // started again within the same frame, the name for 42 holds the newer player, which must live
    // on.
    if (life && registeredPlayer(name) == replaced)
        disposePlayer(name);
}

void FloatingVideoHost::setState(std::optional<MiniVideoPlayerState> state)
{
    m_services.videoState->set(std::move(state));
}

void FloatingVideoHost::setAudioState(std::optional<MiniPlayerState> state)
{
    m_services.audioState->set(std::move(state));
}

void FloatingVideoHost::claimSurface(PlaybackSurfaceKind kind, const QString& mediaKey)
{
    m_services.session->claim(kind, mediaKey);
}

// All three writes fall inside the held span, so the explicit signal at the end is the only one
// the views get. The outgoing players are neither saved nor disposed here; that stays with the
// caller.
void FloatingVideoHost::publishSwitch(PlaybackSurfaceKind kind, const QString& mediaKey,
                                      std::optional<MiniVideoPlayerState> video, std::optional<MiniPlayerState> audio)
{
    m_holdChanged = true;
    m_services.session->claim(kind, mediaKey);
    setState(std::move(video));
    setAudioState(std::move(audio));
    m_holdChanged = false;
    Q_EMIT changed();
}

void FloatingVideoHost::releaseSurface(PlaybackSurfaceKind kind, const QString& mediaKey)
{
    m_services.session->release(kind, mediaKey);
}

void FloatingVideoHost::registerPlayer(const QString& name, std::shared_ptr<PipPlayer> player)
{
    m_services.registry->registerPlayer(name, std::move(player));
}

// The flag is the whole difference to disposePlayer(): false drops the name and leaves the player
// running for its new owner.
void FloatingVideoHost::unregisterPlayer(const QString& name) { m_services.registry->unregisterPlayer(name, false); }

void FloatingVideoHost::disposePlayer(const QString& name) { m_services.registry->unregisterPlayer(name, true); }

std::shared_ptr<PipPlayer> FloatingVideoHost::registeredPlayer(const QString& name) const
{
    return m_services.registry->playerById(name);
}

// There is no wait inside, so the hand-over is complete when the call returns.
QCoro::Task<> FloatingVideoHost::openFullPlayer(MiniVideoPlayerState state, bool playing)
{
    // Shares ownership with the state's pointer, which keeps the player alive once the registry
    // forgets it. On a failed cast nothing has been claimed or unregistered yet.
    const std::shared_ptr<MediaPlayer> player = std::dynamic_pointer_cast<MediaPlayer>(state.player);
    if (!player)
        co_return;
    // The full player owns its player from here: the floating video's name lets go of it.
    if (registeredPlayer(floatingVideoPlayerName(state.mediaKey)) == state.player)
        unregisterPlayer(floatingVideoPlayerName(state.mediaKey));
    // Claiming the expanded kind makes shown() false, so the floating video is not drawn under the
    // full player.
    claimSurface(PlaybackSurfaceKind::expanded, state.mediaKey);
    // A disposed player is not asked for its position; the screen is then given 0.
    const qint64 position = player->disposed() ? 0 : player->positionMs();
    openVideoScreen({state.download, player, position, playing});
}

QCoro::Task<> FloatingVideoHost::pauseVideoPlayers()
{
    // This copy keeps the registry alive through the wait even if the host and its services go
    // meanwhile.
    const std::shared_ptr<PlayerManager> registry = m_services.registry;
    auto pausing = registry->pauseVideoPlayers();
    co_await std::move(pausing);
}

void FloatingVideoHost::enterPictureInPicture()
{
    // A video that already has a session is ignored, so a second press does not start another.
    if (state() && !state()->pipSessionId)
        m_services.controls->enterPictureInPicture(*state());
}

void FloatingVideoHost::close()
{
    if (state())
        m_services.controls->close();
}

void FloatingVideoHost::closeAudio()
{
    if (audioState())
        m_services.controls->closeAudio();
}

void FloatingVideoHost::seekAudio(qint64 positionMs)
{
    MediaPlayer* player = audioPlayer();
    // Positions below zero become 0, so -500 seeks to the start. The seek is not awaited; the
    // button's handler returns at once.
    if (player && !player->disposed())
        detach(player->seek(std::max<qint64>(0, positionMs)), this);
}

void FloatingVideoHost::scrubAudio(qint64 positionMs)
{
    MediaPlayer* player = audioPlayer();
    // Unlike seekAudio() this starts no task, which suits the stream of calls a drag makes.
    if (player && !player->disposed())
        player->seekKeyframe(std::max<qint64>(0, positionMs));
}

void FloatingVideoHost::skipAudio(qint64 stepMs)
{
    MediaPlayer* player = audioPlayer();
    if (!player || player->disposed())
        return;
    // The cached duration is preferred; zero or less counts as unknown, and then the player is
    // asked.
    const qint64 duration = player->cachedDurationMs() > 0 ? player->cachedDurationMs() : player->durationMs();
    detach(player->seek(miniPlayerSkipTargetMs(player->positionMs(), stepMs, duration)), this);
}

QVariant FloatingVideoHost::savedMiniPlayerOffset(qreal windowWidth, qreal windowHeight) const
{
    const std::optional<QPointF> saved = m_services.positions->loadPosition();
    if (!saved)
        return {};
    // Clamped on each read against the window as it is now, which may be smaller than when the
    // offset was saved.
    return MiniPlayerPositions::clampPosition(*saved, QSizeF(windowWidth, windowHeight));
}

void FloatingVideoHost::saveMiniPlayerOffset(QPointF offset)
{
    detach(m_services.positions->savePosition(offset), this);
}

QVariant FloatingVideoHost::savedMiniVideoWidth() const
{
    const std::optional<QSizeF> saved = m_services.positions->loadSize();
    if (!saved)
        return {};
    // With a growth of 0 the resize rule only applies its limits, so a stored 900 comes back as
    // 640.
    return korvel::miniVideoResizedWidth(saved->width(), 0);
}

void FloatingVideoHost::saveMiniVideoWidth(qreal width)
{
    // Width 640 is stored with height 360. The arithmetic is in floating point, so 250 gives
    // 140.625 and is not cut to a whole number.
    detach(m_services.positions->saveSize(QSizeF(width, width * 9 / 16)), this);
}

qreal FloatingVideoHost::miniVideoWidth(qreal storedWidth, qreal windowWidth) const
{
    return miniVideoShownWidth(storedWidth, windowWidth);
}

qreal FloatingVideoHost::miniVideoResizedWidth(qreal width, qreal growth) const
{
    // The namespace is required: without it the name would find this very method, which would call
    // itself without end.
    return korvel::miniVideoResizedWidth(width, growth);
}

void FloatingVideoHost::closeFullPlayer() { closeVideoScreen(); }

} // namespace korvel
