/*
 * Runs the full-window audio player: start() makes or takes over a player, the view's calls drive
 * it, and teardown() gives it up. Volume, speed, position and the like live in shared playback
 * values, whose changes are passed on as this class's signals. Slow work runs in detached
 * coroutines, which check after a wait that the screen still exists. The screen ends either by
 * disposing of its player or, once m_handedToMiniPlayer is set, by leaving it to the mini player
 * under another name. start() must come before openMiniPlayer(), which needs the fade it creates.
 */
#include "features/player/presentation/audio_player_screen_state.h"

#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/files/file_utils.h"
#include "features/playback_state/domain/player_speed_and_chapters.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/player/domain/media_player.h"
#include "features/playback_state/domain/watch_progress_service.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QVariantAnimation>
#include <cmath>

namespace korvel {

// The base is built first and gets services unmoved, so m_services can still take the whole of it
// afterwards. The mini player is required here because openMiniPlayerTask uses it without a test.
AudioPlayerScreenState::AudioPlayerScreenState(Inputs inputs, AudioPlayerScreenServices services, QObject* parent)
    : PlayerScreenCore(std::move(inputs), services, QStringLiteral("Audio"), parent)
    , m_services(std::move(services))
{
    requiredPort(m_services.miniAudio, "AudioPlayerScreenState", "MiniAudioSurface");
}

AudioPlayerScreenState::~AudioPlayerScreenState() { teardown(); }

QString AudioPlayerScreenState::playerName() const { return QStringLiteral("audio_") + mediaKey(); }

// The shared values are connected before the player is made or taken over, so the view hears of
// changes from the start. Only a fresh player loads the file; one taken over keeps what it has
// open.
void AudioPlayerScreenState::start()
{
    const bool takeOver = m_inputs.existingPlayer != nullptr;
    m_fade = std::make_unique<QVariantAnimation>();
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(200);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade.get(), &QVariantAnimation::valueChanged, this, &AudioPlayerScreenState::fadeChanged);
    // It rests at full opacity and only ever runs back from there.
    m_fade->setCurrentTime(m_fade->duration());
    // The screen shows the shared values, whoever writes them.
    const SharedPlaybackValues& shared = m_services.playback;
    connect(shared.currentMedia.get(), &StateNotifierBase::stateChanged, this, &AudioPlayerScreenState::currentMediaChanged);
    connect(shared.position.get(), &StateNotifierBase::stateChanged, this, &AudioPlayerScreenState::progressChanged);
    connect(shared.duration.get(), &StateNotifierBase::stateChanged, this, &AudioPlayerScreenState::progressChanged);
    connect(shared.buffering.get(), &StateNotifierBase::stateChanged, this, &AudioPlayerScreenState::bufferingChanged);
    connect(shared.volume.get(), &StateNotifierBase::stateChanged, this, &AudioPlayerScreenState::volumeChanged);
    connect(shared.speed.get(), &StateNotifierBase::stateChanged, this, &AudioPlayerScreenState::speedChanged);
    m_player = takeOver ? m_inputs.existingPlayer : m_services.host->createPlayer();
    m_services.host->registerPlayer(playerName(), m_player);
    subscribe();
    connect(m_player.get(), &MediaPlayer::playbackChanged, this, &AudioPlayerScreenState::playingChanged);
    connect(m_services.queue.get(), &PlaybackQueueNotifier::changed, this, &AudioPlayerScreenState::queueChanged);
    if (takeOver) {
        startLifecycleTracking();
        appLogger().info(QStringLiteral("AudioPlayerScreen: Using existing player from mini player"));
    } else {
        detach(loadFile(), this);
    }
    detach(afterFirstFrame(takeOver), this);
}

// A fresh player needs only the surface claim here. The two later steps run just for a player
// taken over, and only when the claim succeeded.
QCoro::Task<> AudioPlayerScreenState::afterFirstFrame(bool takeOver)
{
    auto claiming = claimSurfaceAfterFirstFrame();
    if (!co_await std::move(claiming) || !takeOver)
        co_return;
    syncProviders();
    auto preparing = prepareExistingPlayerHandoff();
    co_await std::move(preparing);
}

void AudioPlayerScreenState::failLoad(const QString& message)
{
    if (!live())
        return;
    // The message is stored before the signal, so a view that reads loadError in answer gets the
    // new text.
    m_loadError = message;
    Q_EMIT loadErrorChanged();
    m_services.window->showError(message);
}

// Progress is saved before the queue moves, while this item is still the one being left. If the
// screen still exists but is no longer live, the queue moves all the same and only the navigation
// is held back.
QCoro::Task<> AudioPlayerScreenState::skip(bool forward)
{
    const Lifetime life(this);
    if (disposed())
        co_return;
    auto saving = saveWatchProgress();
    co_await std::move(saving);
    if (!life)
        co_return;
    const std::optional<DownloadEntity> item = forward ? m_services.queue->next() : m_services.queue->previous();
    if (item && live())
        navigateToQueueItem(*item);
}

void AudioPlayerScreenState::navigateToQueueItem(const DownloadEntity& item)
{
    run([](MediaPlayer& player) { return player.pause(); });
    if (FileUtils::isAudioFile(item.filename)) {
        m_services.host->openAudio(item);
    } else if (FileUtils::isVideoFile(item.filename)) {
        const PlayerHandoffResult result = handoffResult();
        m_services.host->close(result);
        m_services.host->openVideo(item);
    }
    // Anything else leaves the screen open with the player stopped.
}

// The third value turns false once the player has gone to the mini player, so openMiniPlayerTask
// sets the flag before it calls this.
PlayerHandoffResult AudioPlayerScreenState::handoffResult() const
{
    return PlayerHandoffResult{readPosition(), playing(), !m_handedToMiniPlayer};
}

void AudioPlayerScreenState::togglePlayPause()
{
    run([](MediaPlayer& player) { return player.playing() ? player.pause() : player.play(); });
}

void AudioPlayerScreenState::seek(double positionMs)
{
    const qint64 target = std::llround(positionMs);
    run([target](MediaPlayer& player) { return player.seek(target); });
}

// Calls the player directly instead of through run(), so it does its own checks for a missing or
// disposed player.
void AudioPlayerScreenState::scrub(double positionMs)
{
    if (!disposed() && m_player && !m_player->disposed())
        m_player->seekKeyframe(std::llround(positionMs));
}

void AudioPlayerScreenState::seekForward() { seek(audioSeekForwardTarget(positionMs(), durationMs())); }

void AudioPlayerScreenState::seekBackward() { seek(audioSeekBackwardTarget(positionMs())); }

void AudioPlayerScreenState::changeVolume(double volume)
{
    if (disposed() || !m_player || m_player->disposed())
        return;
    // The view and the shared value use 0 to 1, the player 0 to 100: 0.5 is sent as 50. run() is
    // not awaited, so the shared value changes at once.
    run([volume](MediaPlayer& player) { return player.setVolume(volume * 100.0); });
    m_services.playback.volume->set(volume);
}

void AudioPlayerScreenState::changeSpeed(double speed)
{
    if (disposed() || !m_player || m_player->disposed())
        return;
    run([speed](MediaPlayer& player) { return player.setRate(speed); });
    // cycleSpeed() and the speed keys count on from this shared value, so it has to follow what
    // the player was told.
    m_services.playback.speed->set(speed);
}

void AudioPlayerScreenState::cycleSpeed() { changeSpeed(nextCycledSpeed(speed())); }

QString AudioPlayerScreenState::speedBadge() const { return speed() == 1.0 ? QString() : speedBadgeText(speed()); }

// Chapter starts are in seconds, seek() takes milliseconds: 12.3456 becomes 12346.
void AudioPlayerScreenState::seekToChapter(double startSeconds) { seek(std::llround(startSeconds * 1000.0)); }

void AudioPlayerScreenState::seekToNextChapter()
{
    // With no next chapter nothing happens, whereas the step to the previous chapter goes to 0
    // when it finds none.
    if (const std::optional<double> start = PlayerChapterService::getNextChapterStart(m_inputs.download.chapters(), positionMs() / 1000.0))
        seekToChapter(*start);
}

void AudioPlayerScreenState::seekToPreviousChapter()
{
    seekToChapter(previousChapterTarget(m_inputs.download.chapters(), positionMs() / 1000.0));
}

void AudioPlayerScreenState::skipNext() { detach(skip(true), this); }

void AudioPlayerScreenState::skipPrevious() { detach(skip(false), this); }

void AudioPlayerScreenState::toggleShuffle()
{
    m_services.queue->toggleShuffle();
}

void AudioPlayerScreenState::cycleRepeatMode()
{
    m_services.queue->cycleRepeatMode();
}

void AudioPlayerScreenState::openMiniPlayer() { detach(openMiniPlayerTask(), this); }

// The fade runs first and the player changes hands only when it has finished. m_openingMiniPlayer
// turns away further requests during those 200 ms; it stays set after a hand-off, since the screen
// is then closing.
QCoro::Task<> AudioPlayerScreenState::openMiniPlayerTask()
{
    const Lifetime life(this);
    if (disposed() || m_openingMiniPlayer)
        co_return;
    m_openingMiniPlayer = true;
    m_fade->setDirection(QAbstractAnimation::Backward);
    m_fade->start();
    co_await qCoro(m_fade.get(), &QAbstractAnimation::finished);
    if (!life)
        co_return;
    if (!live()) {
        m_openingMiniPlayer = false;
        co_return;
    }
    // The mini player follows the song's end from here on.
    stopLifecycleTracking();
    MiniPlayerState state;
    state.player = m_player;
    state.download = m_inputs.download;
    state.mediaKey = mediaKey();
    state.thumbnail = m_inputs.download.preferredThumbnail();
    // Must be set before close(): it makes handoffResult() report the hand-off and teardown() move
    // the player to the mini player's name rather than dispose of it.
    m_handedToMiniPlayer = true;
    m_services.host->claimSurface(PlaybackSurfaceKind::miniPlayer, mediaKey());
    m_services.miniAudio->show(state);
    m_services.host->close(handoffResult());
}

void AudioPlayerScreenState::close()
{
    // The lambda captures nothing and takes parameters instead: a coroutine keeps copies of its
    // parameters, while captures would go with the temporary lambda at the end of this statement.
    detach(
        [](AudioPlayerScreenState* self, Lifetime life) -> QCoro::Task<> {
            if (!life)
                co_return;
            auto saving = self->saveWatchProgress();
            co_await std::move(saving);
            if (life)
                self->m_services.host->close(self->handoffResult());
        }(this, Lifetime(m_disposal)),
        this);
}

void AudioPlayerScreenState::handleKey(int key, const QString& text, int modifiers, bool autoRepeat)
{
    // A held key acts once, so holding Right skips 10 seconds and no more.
    if (autoRepeat)
        return;
    // With Ctrl or Meta held only W does anything; the return keeps Ctrl+L, say, from seeking.
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
        if (key == Qt::Key_W)
            close();
        return;
    }
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_K: togglePlayPause(); return;
    case Qt::Key_Left:
    case Qt::Key_J: seekBackward(); return;
    case Qt::Key_Right:
    case Qt::Key_L: seekForward(); return;
    case Qt::Key_N: seekToNextChapter(); return;
    case Qt::Key_P: seekToPreviousChapter(); return;
    case Qt::Key_Up: changeVolume(std::clamp(volume() + 0.1, 0.0, 1.0)); return;
    case Qt::Key_Down: changeVolume(std::clamp(volume() - 0.1, 0.0, 1.0)); return;
    // The old level is not kept: from 0.4 the key goes to 0, and the next press goes to 1.
    case Qt::Key_M: changeVolume(volume() > 0 ? 0.0 : 1.0); return;
    case Qt::Key_Escape: close(); return;
    default: break;
    }
    // "<" and ">" arrive as the comma and period keys with Shift on most layouts.
    if (text == QLatin1String("<") && (key == Qt::Key_Comma || key == Qt::Key_Less))
        changeSpeed(PlayerSpeedService::decrease(speed()));
    else if (text == QLatin1String(">") && (key == Qt::Key_Period || key == Qt::Key_Greater))
        changeSpeed(PlayerSpeedService::increase(speed()));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9 && (text.isEmpty() || text.at(0).isDigit()))
        seek(audioDigitSeekTarget(text.isEmpty() ? 0 : text.at(0).digitValue(), durationMs()));
}

// The destructor calls this too, so a second call has to return at once; otherwise the player
// would be registered again or disposed of twice.
void AudioPlayerScreenState::teardown()
{
    if (disposed())
        return;
    m_disposal.end();
    stopLifecycleTracking();
    // A hand-off waiting for the fade resumes and finds the screen gone.
    if (m_fade && m_fade->state() == QAbstractAnimation::Running)
        m_fade->setCurrentTime(m_fade->direction() == QAbstractAnimation::Backward ? 0 : m_fade->duration());
    // There is no player when start() was never called, and then nothing was registered under its
    // name.
    if (!m_player)
        return;
    disconnect(m_player.get(), nullptr, this, nullptr);
    disconnect(m_services.queue.get(), nullptr, this, nullptr);
    // The player lives on, so it is unregistered rather than disposed of, then registered again
    // under the mini player's name. The surface is left alone, as openMiniPlayerTask has already
    // claimed it for the mini player.
    if (m_handedToMiniPlayer) {
        m_services.host->unregisterPlayer(playerName());
        m_services.host->registerPlayer(audioMiniPlayerName(mediaKey()), m_player);
        return;
    }
    m_services.host->releaseSurface(PlaybackSurfaceKind::expanded, mediaKey());
    m_services.host->disposePlayer(playerName());
}

QString AudioPlayerScreenState::title() const { return audioTrackTitle(m_inputs.download); }

QString AudioPlayerScreenState::metaLine() const { return audioTrackMetaLine(m_inputs.download); }

QString AudioPlayerScreenState::artwork() const { return m_inputs.download.preferredThumbnail().value_or(QString()); }

QString AudioPlayerScreenState::fallbackArtwork() const { return m_inputs.download.thumbnail.value_or(QString()); }

bool AudioPlayerScreenState::hasPrevious() const { return m_services.queue->hasPrevious(); }

bool AudioPlayerScreenState::hasNext() const { return m_services.queue->hasNext(); }

bool AudioPlayerScreenState::queueNotEmpty() const { return m_services.queue->count() > 0; }

bool AudioPlayerScreenState::shuffleEnabled() const { return m_services.queue->shuffleEnabled(); }

int AudioPlayerScreenState::repeatMode() const { return int(m_services.queue->repeatMode()); }

QList<PlayerChapter> AudioPlayerScreenState::chapters() const
{
    QList<PlayerChapter> list;
    for (const ChapterInfo& chapter : m_inputs.download.chapters())
        list.append(PlayerChapter{chapter.title, chapter.startTime, chapter.endTime, chapter.formattedStartTime()});
    return list;
}

// The index counts in download.chapters(), the same order chapters() returns, so the view can use
// it there. Of equal entries the first is found.
int AudioPlayerScreenState::currentChapter() const
{
    const QList<ChapterInfo> all = m_inputs.download.chapters();
    const std::optional<ChapterInfo> current = PlayerChapterService::getCurrentChapter(all, positionMs() / 1000.0);
    return current ? int(all.indexOf(*current)) : -1;
}

// Full opacity until start() has made the animation.
double AudioPlayerScreenState::fade() const { return m_fade ? m_fade->currentValue().toDouble() : 1.0; }

} // namespace korvel
