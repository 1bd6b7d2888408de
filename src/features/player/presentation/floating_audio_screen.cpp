// The floating players' host opening and closing the full-window audio player.
#include "features/player/presentation/floating_video_host.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "features/player/data/mpv_player.h"

#include <QPointer>

namespace korvel {

// Builds the callbacks the audio screen uses to reach back into the host. Plain services are
// copied across; the host's own methods are wrapped so that a call after its destruction does
// nothing.
AudioPlayerScreenServices FloatingVideoHost::audioScreenServices()
{
    QPointer<FloatingVideoHost> self(this);
    AudioPlayerScreenServices services;
    services.createPlayer = m_services.createPlayer;
    services.progress = m_services.progress;
    services.queue = m_services.queue;
    services.timers = m_services.timers;
    services.endOfFrame = m_services.endOfFrame;
    services.showError = m_services.showError;
    services.playback = m_services.playback;
    services.registerPlayer = [self](const QString& name, std::shared_ptr<PipPlayer> player) {
        if (self)
            self->registerPlayer(name, std::move(player));
    };
    services.unregisterPlayer = [self](const QString& name) {
        if (self)
            self->unregisterPlayer(name);
    };
    services.disposePlayer = [self](const QString& name) {
        if (self)
            self->disposePlayer(name);
    };
    services.claimSurface = [self](PlaybackSurfaceKind kind, const QString& key) {
        if (self)
            self->claimSurface(kind, key);
    };
    services.releaseSurface = [self](PlaybackSurfaceKind kind, const QString& key) {
        // The QPointer is cleared only in QObject's destructor, so it still looks valid while the
        // host's own destructor runs; m_destroying stops a new coroutine from starting then.
        if (self && !self->m_destroying)
            detach(self->releaseSurfaceAfterFrame(kind, key), self.data());
    };
    services.showMiniPlayer = [self](MiniPlayerState state) {
        if (self)
            self->setAudioState(std::move(state));
    };
    services.close = [self](PlayerHandoffResult) {
        if (self)
            self->closeAudioScreen();
    };
    // No player to take over and no position to start from, only the request to play.
    services.openAudio = [self](DownloadEntity download) {
        if (self)
            self->openAudioScreen({std::move(download), nullptr, std::nullopt, true});
    };
    services.openVideo = [self](DownloadEntity download) {
        if (self)
            detach(self->openFullPlayerFor(std::move(download)), self.data());
    };
    return services;
}

// The key is taken by value because the coroutine may resume after the caller's string is gone.
// Without an endOfFrame callback the surface is released at once.
QCoro::Task<> FloatingVideoHost::releaseSurfaceAfterFrame(PlaybackSurfaceKind kind, QString mediaKey)
{
    QPointer<FloatingVideoHost> self(this);
    if (m_services.endOfFrame) {
        auto frame = m_services.endOfFrame();
        co_await std::move(frame);
    }
    // The host may have been destroyed during the wait.
    if (self)
        releaseSurface(kind, mediaKey);
}

void FloatingVideoHost::openAudioScreen(AudioPlayerScreenState::Inputs inputs)
{
    closeAudioScreen();
    m_audioScreen = new AudioPlayerScreenState(std::move(inputs), audioScreenServices(), this);
    // Started only once m_audioScreen is set, so a close requested from within start() finds this
    // screen.
    m_audioScreen->start();
    Q_EMIT changed();
}

void FloatingVideoHost::closeAudioScreen()
{
    if (!m_audioScreen)
        return;
    AudioPlayerScreenState* screen = m_audioScreen;
    // Cleared before teardown, so a close that teardown triggers returns early instead of running
    // twice.
    m_audioScreen.clear();
    screen->teardown();
    // The close can come from the screen's own callback, so deletion waits for the event loop.
    screen->deleteLater();
    Q_EMIT changed();
}

void FloatingVideoHost::expandAudio()
{
    if (!audioState())
        return;
    // A copy, because clearing the mini player's state below would otherwise take the download,
    // key and player with it.
    const MiniPlayerState audio = *audioState();
    const std::shared_ptr<MpvPlayer> player = std::dynamic_pointer_cast<MpvPlayer>(audio.player);
    if (!player)
        return;
    const bool live = !player->disposed();
    // A live player at 83000 ms hands over 83000 and its playing flag; a disposed one gives 0 and
    // paused.
    const qint64 position = live ? player->positionMs() : 0;
    const bool playing = live && player->playing();
    // Unregistered, not disposed: the same player goes on in the full screen.
    unregisterPlayer(audioMiniPlayerName(audio.mediaKey));
    claimSurface(PlaybackSurfaceKind::expanded, audio.mediaKey);
    setAudioState(std::nullopt);
    openAudioScreen({audio.download, player, position, playing});
}

QCoro::Task<> FloatingVideoHost::openFullPlayerFor(DownloadEntity download)
{
    QPointer<FloatingVideoHost> self(this);
    auto opening = openFresh(download, 0, {});
    std::shared_ptr<MpvPlayer> fresh = co_await std::move(opening);
    // Stops quietly if the host went away or no player came back.
    if (!self || !fresh)
        co_return;
    MiniVideoPlayerState state;
    state.player = fresh;
    state.download = download;
    // The key is the decimal id, so download 42 gets "42".
    state.mediaKey = QString::number(download.id);
    claimSurface(PlaybackSurfaceKind::expanded, state.mediaKey);
    auto showing = openFullPlayer(std::move(state), true);
    co_await std::move(showing);
}

} // namespace korvel
