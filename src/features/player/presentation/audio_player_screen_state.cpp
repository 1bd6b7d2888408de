#include "features/player/presentation/audio_player_screen_state.h"

#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/file_utils.h"
#include "features/playback_state/player_speed_and_chapters.h"
#include "features/playback_state/playback_queue_notifier.h"
#include "features/player/data/mpv_player.h"
#include "features/playback_state/watch_progress_service.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QVariantAnimation>
#include <cmath>

namespace korvel {

namespace {

constexpr qint64 audioResumeFloorMs = 500;
constexpr qint64 audioResumeToleranceMs = 800;

bool isDisposedFailure(const std::exception_ptr& failure) { return isDisposedPlayerError(errorText(failure)); }

} // namespace

AudioPlayerScreenState::AudioPlayerScreenState(Inputs inputs, AudioPlayerScreenServices services, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_services(std::move(services))
{
}

AudioPlayerScreenState::~AudioPlayerScreenState() { teardown(); }

QString AudioPlayerScreenState::playerName() const { return QStringLiteral("audio_") + mediaKey(); }

QString AudioPlayerScreenState::path() const
{
    // A file name that leaves its save folder is never opened.
    return FileUtils::resolvePathWithinRoot(m_inputs.download.filename, m_inputs.download.savePath).value_or(QString());
}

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
    m_player = takeOver ? m_inputs.existingPlayer : m_services.createPlayer();
    m_services.registerPlayer(playerName(), m_player);
    subscribe();
    if (QPointer<PlaybackQueueNotifier> queue = m_services.queue.get())
        connect(queue, &PlaybackQueueNotifier::changed, this, &AudioPlayerScreenState::queueChanged);
    if (takeOver) {
        startLifecycleTracking();
        appLogger().info(QStringLiteral("AudioPlayerScreen: Using existing player from mini player"));
    } else {
        detach(loadAudio(), this);
    }
    detach(afterFirstFrame(takeOver), this);
}

void AudioPlayerScreenState::subscribe()
{
    MpvPlayer* player = m_player.get();
    connect(player, &MpvPlayer::progressChanged, this, &AudioPlayerScreenState::onPosition);
    connect(player, &MpvPlayer::playbackChanged, this, &AudioPlayerScreenState::playingChanged);
    connect(player, &MpvPlayer::bufferingChanged, this, [this](bool buffering) {
        if (!live())
            return;
        m_services.playback.buffering->set(buffering);
    });
}

void AudioPlayerScreenState::onPosition()
{
    if (!live())
        return;
    const qint64 position = m_player->cachedPositionMs();
    // Small steps are not worth a redraw of everything that shows the time.
    if (!m_lastPublishedMs || std::abs(position - *m_lastPublishedMs) >= 100) {
        m_lastPublishedMs = position;
        m_services.playback.position->set(std::chrono::milliseconds(position));
    }
    const qint64 duration = m_player->cachedDurationMs();
    if (duration > 0)
        m_services.playback.duration->set(std::chrono::milliseconds(duration));
}

QCoro::Task<> AudioPlayerScreenState::afterFirstFrame(bool takeOver)
{
    QPointer<AudioPlayerScreenState> self(this);
    if (m_services.endOfFrame) {
        auto frame = m_services.endOfFrame();
        co_await std::move(frame);
    }
    if (!self || !live())
        co_return;
    m_services.claimSurface(PlaybackSurfaceKind::expanded, mediaKey());
    if (!takeOver)
        co_return;
    syncProviders();
    auto preparing = prepareExistingPlayerHandoff();
    co_await std::move(preparing);
}

QCoro::Task<> AudioPlayerScreenState::loadAudio()
{
    QPointer<AudioPlayerScreenState> self(this);
    const QString file = path();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        appLogger().warning(QStringLiteral("Audio file not found: ")
                            + (file.isEmpty() ? m_inputs.download.savePath + QLatin1Char('/') + m_inputs.download.filename : file));
        failLoad(AppLocalizations::tr(QStringLiteral("player.fileNotFound")));
        co_return;
    }
    std::exception_ptr failure;
    try {
        // The player opens paused: nothing plays before the resume point is set.
        auto opening = m_player->open(file);
        co_await std::move(opening);
        if (!self || !live())
            co_return;
        auto resuming = applyInitialResumePosition();
        co_await std::move(resuming);
        if (!self || !live())
            co_return;
        syncProviders();
        if (m_inputs.autoPlay) {
            auto playing = guarded([](MpvPlayer& player) { return player.play(); });
            co_await std::move(playing);
            if (!self || !live())
                co_return;
        }
        syncProviders();
        m_services.playback.currentMedia->set(file);
        appLogger().info(QStringLiteral("Audio loaded successfully: ") + m_inputs.download.filename);
        startLifecycleTracking();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self || isDisposedFailure(failure))
        co_return;
    appLogger().error(QStringLiteral("Failed to load audio"), LogError(failure));
    if (live())
        failLoad(AppLocalizations::tr(QStringLiteral("player.openFailed")));
}

void AudioPlayerScreenState::failLoad(const QString& message)
{
    if (!live())
        return;
    m_loadError = message;
    Q_EMIT loadErrorChanged();
    if (m_services.showError)
        m_services.showError(message);
}

QCoro::Task<> AudioPlayerScreenState::applyInitialResumePosition()
{
    if (m_inputs.initialPositionMs) {
        auto seeking = seekToResumePosition(m_inputs.initialPositionMs, QStringLiteral("handoff"));
        co_await std::move(seeking);
        co_return;
    }
    std::exception_ptr failure;
    try {
        const qint64 id = m_inputs.download.id;
        const std::optional<WatchProgress> progress =
            m_services.progress ? m_services.progress->getProgress(id) : std::nullopt;
        const std::optional<qint64> saved = progress ? std::optional(progress->positionMs) : std::nullopt;
        const std::optional<double> fraction = saved ? m_services.progress->getWatchFraction(id) : std::nullopt;
        // Nearly finished or barely begun: the file starts over.
        if (saved && !(fraction && *fraction >= 0.9) && *saved > audioResumeFloorMs) {
            auto seeking = seekToResumePosition(saved, QStringLiteral("saved progress"));
            co_await std::move(seeking);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        appLogger().debug(QStringLiteral("Failed to apply saved watch progress: ") + errorText(failure));
}

QCoro::Task<> AudioPlayerScreenState::seekToResumePosition(std::optional<qint64> targetMs, QString reason)
{
    QPointer<AudioPlayerScreenState> self(this);
    if (!targetMs || *targetMs <= audioResumeFloorMs)
        co_return;
    const qint64 target = *targetMs;
    if (std::abs(readPosition() - target) <= audioResumeToleranceMs) {
        syncProviders();
        co_return;
    }
    const auto seekTarget = [target](MpvPlayer& player) { return player.seek(target); };
    auto seeking = guarded(seekTarget);
    co_await std::move(seeking);
    if (!self || !live())
        co_return;
    syncProviders();
    auto settling = m_services.timers->delay(std::chrono::milliseconds(90));
    co_await std::move(settling);
    if (!self || !live())
        co_return;
    // A seek that landed well short is made once more.
    if (readPosition() + audioResumeToleranceMs < target) {
        auto again = guarded(seekTarget);
        co_await std::move(again);
        if (!self || !live())
            co_return;
        syncProviders();
    }
    appLogger().info(QStringLiteral("AudioPlayerScreen: auto-resumed ") + reason + QStringLiteral(" at ")
                     + QString::number(target / 1000) + QLatin1Char('s'));
}

QCoro::Task<> AudioPlayerScreenState::prepareExistingPlayerHandoff()
{
    QPointer<AudioPlayerScreenState> self(this);
    std::exception_ptr failure;
    try {
        auto seeking = seekToResumePosition(m_inputs.initialPositionMs, QStringLiteral("handoff"));
        co_await std::move(seeking);
        if (!self || !live())
            co_return;
        if (m_inputs.autoPlay) {
            auto playing = guarded([](MpvPlayer& player) { return player.play(); });
            co_await std::move(playing);
        } else if (playing()) {
            auto pausing = guarded([](MpvPlayer& player) { return player.pause(); });
            co_await std::move(pausing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !isDisposedFailure(failure))
        std::rethrow_exception(failure);
    if (self)
        syncProviders();
}

void AudioPlayerScreenState::syncProviders()
{
    if (!live())
        return;
    m_services.playback.position->set(std::chrono::milliseconds(readPosition()));
    const qint64 duration = readDuration();
    if (duration > 0)
        m_services.playback.duration->set(std::chrono::milliseconds(duration));
}

qint64 AudioPlayerScreenState::readPosition() const
{
    if (m_disposed || !m_player || m_player->disposed())
        return 0;
    return m_player->positionMs();
}

qint64 AudioPlayerScreenState::readDuration() const
{
    if (m_disposed || !m_player || m_player->disposed())
        return 0;
    return m_player->durationMs();
}

bool AudioPlayerScreenState::playing() const { return !m_disposed && m_player && m_player->playing(); }

QCoro::Task<> AudioPlayerScreenState::guarded(std::function<QCoro::Task<>(MpvPlayer&)> command)
{
    if (m_disposed || !m_player || m_player->disposed())
        co_return;
    const std::shared_ptr<MpvPlayer> player = m_player;
    std::exception_ptr failure;
    try {
        auto running = command(*player);
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !isDisposedFailure(failure))
        std::rethrow_exception(failure);
}

void AudioPlayerScreenState::run(std::function<QCoro::Task<>(MpvPlayer&)> command)
{
    detach(guarded(std::move(command)), this);
}

void AudioPlayerScreenState::startLifecycleTracking()
{
    stopLifecycleTracking();
    m_completionHandled = false;
    QPointer<AudioPlayerScreenState> self(this);
    m_progressTimer = m_services.timers->periodic(std::chrono::seconds(5), [self] {
        if (self && !self->m_disposed)
            detach(self->saveWatchProgress(), self.data());
    });
    m_completion = connect(m_player.get(), &HostPlayer::completedChanged, this, [this](bool completed) {
        if (!completed) {
            m_completionHandled = false;
            return;
        }
        // Repeated "completed" flags make one completion.
        if (m_completionHandled || m_disposed)
            return;
        m_completionHandled = true;
        detach(onPlaybackCompleted(), this);
    });
    connect(m_player.get(), &HostPlayer::completionStreamFailed, this, [](const QString& error) {
        if (!isDisposedPlayerError(error))
            appLogger().warning(QStringLiteral("Audio completion stream error: ") + error);
    });
}

void AudioPlayerScreenState::stopLifecycleTracking()
{
    if (m_progressTimer)
        m_progressTimer->cancel();
    m_progressTimer.reset();
    disconnect(m_completion);
    if (m_player)
        disconnect(m_player.get(), &HostPlayer::completionStreamFailed, this, nullptr);
}

QCoro::Task<> AudioPlayerScreenState::saveWatchProgress()
{
    const qint64 position = readPosition();
    const qint64 duration = readDuration();
    if (duration < 1 || !m_services.progress)
        co_return;
    m_services.progress->savePosition(m_inputs.download.id, position, duration);
    co_return;
}

QCoro::Task<> AudioPlayerScreenState::onPlaybackCompleted()
{
    QPointer<AudioPlayerScreenState> self(this);
    if (m_disposed)
        co_return;
    if (m_services.progress)
        m_services.progress->onPlaybackEnd(m_inputs.download.id);
    auto saving = saveWatchProgress();
    co_await std::move(saving);
    if (!self)
        co_return;
    // An empty queue, or its end without repeat, leaves the screen at the end.
    const std::optional<DownloadEntity> next = m_services.queue ? m_services.queue->next() : std::nullopt;
    if (next && live())
        navigateToQueueItem(*next);
}

QCoro::Task<> AudioPlayerScreenState::skip(bool forward)
{
    QPointer<AudioPlayerScreenState> self(this);
    if (m_disposed)
        co_return;
    auto saving = saveWatchProgress();
    co_await std::move(saving);
    if (!self || !m_services.queue)
        co_return;
    const std::optional<DownloadEntity> item = forward ? m_services.queue->next() : m_services.queue->previous();
    if (item && live())
        navigateToQueueItem(*item);
}

void AudioPlayerScreenState::navigateToQueueItem(const DownloadEntity& item)
{
    run([](MpvPlayer& player) { return player.pause(); });
    if (FileUtils::isAudioFile(item.filename)) {
        m_services.openAudio(item);
    } else if (FileUtils::isVideoFile(item.filename)) {
        const PlayerHandoffResult result = handoffResult();
        m_services.close(result);
        m_services.openVideo(item);
    }
    // Anything else leaves the screen open with the player stopped.
}

PlayerHandoffResult AudioPlayerScreenState::handoffResult() const
{
    return PlayerHandoffResult{readPosition(), playing(), !m_handedToMiniPlayer};
}

void AudioPlayerScreenState::togglePlayPause()
{
    run([](MpvPlayer& player) { return player.playing() ? player.pause() : player.play(); });
}

void AudioPlayerScreenState::seek(double positionMs)
{
    const qint64 target = std::llround(positionMs);
    run([target](MpvPlayer& player) { return player.seek(target); });
}

void AudioPlayerScreenState::scrub(double positionMs)
{
    if (!m_disposed && m_player && !m_player->disposed())
        m_player->seekKeyframe(std::llround(positionMs));
}

void AudioPlayerScreenState::seekForward() { seek(audioSeekForwardTarget(positionMs(), durationMs())); }

void AudioPlayerScreenState::seekBackward() { seek(audioSeekBackwardTarget(positionMs())); }

void AudioPlayerScreenState::changeVolume(double volume)
{
    if (m_disposed || !m_player || m_player->disposed())
        return;
    run([volume](MpvPlayer& player) { return player.setVolume(volume * 100.0); });
    m_services.playback.volume->set(volume);
}

void AudioPlayerScreenState::changeSpeed(double speed)
{
    if (m_disposed || !m_player || m_player->disposed())
        return;
    run([speed](MpvPlayer& player) { return player.setRate(speed); });
    m_services.playback.speed->set(speed);
}

void AudioPlayerScreenState::cycleSpeed() { changeSpeed(nextCycledSpeed(speed())); }

QString AudioPlayerScreenState::speedBadge() const { return speed() == 1.0 ? QString() : speedBadgeText(speed()); }

void AudioPlayerScreenState::seekToChapter(double startSeconds) { seek(std::llround(startSeconds * 1000.0)); }

void AudioPlayerScreenState::seekToNextChapter()
{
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
    if (m_services.queue)
        m_services.queue->toggleShuffle();
}

void AudioPlayerScreenState::cycleRepeatMode()
{
    if (m_services.queue)
        m_services.queue->cycleRepeatMode();
}

void AudioPlayerScreenState::openMiniPlayer() { detach(openMiniPlayerTask(), this); }

QCoro::Task<> AudioPlayerScreenState::openMiniPlayerTask()
{
    QPointer<AudioPlayerScreenState> self(this);
    if (m_disposed || m_openingMiniPlayer)
        co_return;
    m_openingMiniPlayer = true;
    m_fade->setDirection(QAbstractAnimation::Backward);
    m_fade->start();
    co_await qCoro(m_fade.get(), &QAbstractAnimation::finished);
    if (!self)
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
    m_handedToMiniPlayer = true;
    m_services.claimSurface(PlaybackSurfaceKind::miniPlayer, mediaKey());
    m_services.showMiniPlayer(state);
    m_services.close(handoffResult());
}

void AudioPlayerScreenState::close()
{
    detach(
        [](QPointer<AudioPlayerScreenState> self) -> QCoro::Task<> {
            if (!self || self->m_disposed)
                co_return;
            auto saving = self->saveWatchProgress();
            co_await std::move(saving);
            if (self && !self->m_disposed)
                self->m_services.close(self->handoffResult());
        }(this),
        this);
}

void AudioPlayerScreenState::handleKey(int key, const QString& text, int modifiers, bool autoRepeat)
{
    if (autoRepeat)
        return;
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

void AudioPlayerScreenState::teardown()
{
    if (m_disposed)
        return;
    m_disposed = true;
    stopLifecycleTracking();
    // A hand-off waiting for the fade resumes and finds the screen gone.
    if (m_fade && m_fade->state() == QAbstractAnimation::Running)
        m_fade->setCurrentTime(m_fade->direction() == QAbstractAnimation::Backward ? 0 : m_fade->duration());
    if (!m_player)
        return;
    disconnect(m_player.get(), nullptr, this, nullptr);
    if (m_services.queue)
        disconnect(m_services.queue.get(), nullptr, this, nullptr);
    if (m_handedToMiniPlayer) {
        m_services.unregisterPlayer(playerName());
        m_services.registerPlayer(audioMiniPlayerName(mediaKey()), m_player);
        return;
    }
    m_services.releaseSurface(PlaybackSurfaceKind::expanded, mediaKey());
    m_services.disposePlayer(playerName());
}

QString AudioPlayerScreenState::title() const { return audioTrackTitle(m_inputs.download); }

QString AudioPlayerScreenState::metaLine() const { return audioTrackMetaLine(m_inputs.download); }

QString AudioPlayerScreenState::artwork() const { return m_inputs.download.preferredThumbnail().value_or(QString()); }

QString AudioPlayerScreenState::fallbackArtwork() const { return m_inputs.download.thumbnail.value_or(QString()); }

bool AudioPlayerScreenState::hasPrevious() const { return m_services.queue && m_services.queue->hasPrevious(); }

bool AudioPlayerScreenState::hasNext() const { return m_services.queue && m_services.queue->hasNext(); }

bool AudioPlayerScreenState::queueNotEmpty() const { return m_services.queue && m_services.queue->count() > 0; }

bool AudioPlayerScreenState::shuffleEnabled() const { return m_services.queue && m_services.queue->shuffleEnabled(); }

int AudioPlayerScreenState::repeatMode() const { return m_services.queue ? int(m_services.queue->repeatMode()) : 0; }

QVariantList AudioPlayerScreenState::chapters() const
{
    QVariantList list;
    for (const ChapterInfo& chapter : m_inputs.download.chapters())
        list.append(QVariantMap{{QStringLiteral("title"), chapter.title},
                                {QStringLiteral("start"), chapter.startTime},
                                {QStringLiteral("startText"), chapter.formattedStartTime()}});
    return list;
}

int AudioPlayerScreenState::currentChapter() const
{
    const QList<ChapterInfo> all = m_inputs.download.chapters();
    const std::optional<ChapterInfo> current = PlayerChapterService::getCurrentChapter(all, positionMs() / 1000.0);
    return current ? int(all.indexOf(*current)) : -1;
}

double AudioPlayerScreenState::fade() const { return m_fade ? m_fade->currentValue().toDouble() : 1.0; }

} // namespace korvel
