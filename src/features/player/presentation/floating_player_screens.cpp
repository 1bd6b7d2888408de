// The floating players' host opening and closing the full-window audio and video players.
#include "features/player/presentation/floating_video_host.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/player/domain/media_player.h"

#include <QPointer>

namespace korvel {

namespace {

// The host's floating video, for the full-window player that hands its player on.
class HostMiniVideo final : public MiniVideoSurface {
public:
    explicit HostMiniVideo(QPointer<FloatingVideoHost> host) : m_host(std::move(host)) {}
    void show(std::optional<MiniVideoPlayerState> state) override
    {
        if (m_host)
            m_host->setState(std::move(state));
    }
    std::optional<MiniVideoPlayerState> current() const override { return m_host ? m_host->state() : std::nullopt; }

private:
    QPointer<FloatingVideoHost> m_host;
};

// The host's audio mini player, for the full-window audio player that hands its player on.
class HostMiniAudio final : public MiniAudioSurface {
public:
    explicit HostMiniAudio(QPointer<FloatingVideoHost> host) : m_host(std::move(host)) {}
    void show(MiniPlayerState state) override
    {
        if (m_host)
            m_host->setAudioState(std::move(state));
    }

private:
    QPointer<FloatingVideoHost> m_host;
};

// The host as one of its full-window screens sees it, while it lives.
class HostScreenSide final : public PlayerScreenHost {
public:
    // Tells close() which of the host's two screens to shut; the other calls do not depend on it.
    enum class Screen { audio, video };

    HostScreenSide(QPointer<FloatingVideoHost> host, Screen screen)
        : m_host(std::move(host))
        , m_screen(screen)
    {
    }
    std::shared_ptr<MediaPlayer> createPlayer() override
    {
        // A player has to be returned, so a missing host throws here, whereas the calls below just
        // do nothing.
        if (!m_host)
            throw std::runtime_error("the floating players' host is gone");
        return m_host->createPlayer();
    }
    void registerPlayer(const QString& name, std::shared_ptr<PipPlayer> player) override
    {
        if (m_host)
            m_host->registerPlayer(name, std::move(player));
    }
    void unregisterPlayer(const QString& name) override
    {
        if (m_host)
            m_host->unregisterPlayer(name);
    }
    void disposePlayer(const QString& name) override
    {
        if (m_host)
            m_host->disposePlayer(name);
    }
    void claimSurface(PlaybackSurfaceKind kind, const QString& mediaKey) override
    {
        if (m_host)
            m_host->claimSurface(kind, mediaKey);
    }
    void releaseSurface(PlaybackSurfaceKind kind, const QString& mediaKey) override
    {
        // Released after the frame ends rather than at once, so the claim lasts while the closing
        // screen may still be drawn.
        if (m_host)
            m_host->releaseSurfaceAfterNextFrame(kind, mediaKey);
    }
    // The handoff result is not used; closing is the same whatever became of the player.
    void close(PlayerHandoffResult) override
    {
        if (!m_host)
            return;
        if (m_screen == Screen::audio)
            m_host->closeAudioScreen();
        else
            m_host->closeVideoScreen();
    }
    void openAudio(DownloadEntity download) override
    {
        if (m_host)
            m_host->openAudioScreen({std::move(download), nullptr, std::nullopt, true});
    }
    void openVideo(DownloadEntity download) override
    {
        if (m_host)
            m_host->openVideoScreen({std::move(download), nullptr, std::nullopt, true});
    }

private:
    QPointer<FloatingVideoHost> m_host;
    Screen m_screen;
};

// The main window the host's video player fills the screen with.
class HostFullscreenWindow final : public PlayerFullscreenWindow {
public:
    explicit HostFullscreenWindow(QPointer<FloatingVideoHost> host) : m_host(std::move(host)) {}
    // Tests the flag because a window can carry several states at once, such as maximized and full
    // screen.
    bool isFullscreen() const override { return shown()->windowStates().testFlag(Qt::WindowFullScreen); }
    // Finishes as soon as the request is made and does not wait for the window system. The shared
    // fullscreen value follows later through the signal connected in setWindow(). If the window is
    // gone, the exception reaches whoever awaits the task.
    QCoro::Task<> setFullscreen(bool fullscreen) override
    {
        QWindow* window = shown();
        if (fullscreen)
            window->showFullScreen();
        else
            window->showNormal();
        co_return;
    }

private:
    // Never returns null, which lets both callers use the result unchecked.
    QWindow* shown() const
    {
        QWindow* window = m_host ? m_host->window() : nullptr;
        if (!window)
            throw std::runtime_error("the main window is gone");
        return window;
    }

    QPointer<FloatingVideoHost> m_host;
};

} // namespace

// Fills in what the audio and video screens have in common; each caller then adds its own host
// side and mini player surface.
void FloatingVideoHost::bindScreenServices(PlayerScreenServices& services)
{
    services.window = m_services.window;
    services.progress = m_services.progress;
    services.queue = m_services.queue;
    services.timers = m_services.timers;
    services.playback = m_services.playback;
}

AudioPlayerScreenServices FloatingVideoHost::audioScreenServices()
{
    AudioPlayerScreenServices services;
    bindScreenServices(services);
    // The adapters hold the host weakly, so a screen that keeps its services past the host's end
    // does not call into a dead object.
    services.host = std::make_shared<HostScreenSide>(QPointer<FloatingVideoHost>(this), HostScreenSide::Screen::audio);
    services.miniAudio = std::make_shared<HostMiniAudio>(QPointer<FloatingVideoHost>(this));
    return services;
}

VideoPlayerScreenServices FloatingVideoHost::videoScreenServices()
{
    VideoPlayerScreenServices services;
    bindScreenServices(services);
    services.host = std::make_shared<HostScreenSide>(QPointer<FloatingVideoHost>(this), HostScreenSide::Screen::video);
    services.miniVideo = std::make_shared<HostMiniVideo>(QPointer<FloatingVideoHost>(this));
    services.fullscreenWindow = std::make_shared<HostFullscreenWindow>(QPointer<FloatingVideoHost>(this));
    services.pip = m_services.pip;
    services.desktop = m_services.desktop;
    services.screenshots = m_services.playerScreenshots;
    services.brandName = m_services.brandName;
    services.subtitles = m_services.videoSubtitles;
    services.ffmpeg = m_services.playerFfmpeg;
    services.trim = m_services.playerTrim;
    services.fullscreen = m_services.fullscreen;
    return services;
}

void FloatingVideoHost::setWindow(QWindow* window)
{
    // Drops the old window's connections to this host, so its state changes no longer reach the
    // fullscreen value and setting the same window twice does not connect it twice.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    // Without a window the fullscreen value keeps what it last held.
    if (!window)
        return;
    // The lambda holds the cell itself and does not need the host; passing `this` to connect()
    // still ends the connection with the host.
    const std::shared_ptr<StateCell<bool>> fullscreen = m_services.fullscreen;
    const auto follow = [fullscreen](Qt::WindowState state) { fullscreen->set(state == Qt::WindowFullScreen); };
    connect(window, &QWindow::windowStateChanged, this, follow);
    // The signal reports changes only, so a window that is already full screen has to be read once
    // here to set the value to true.
    follow(window->windowState());
}

// Starts no coroutine while the host is being destroyed, when the wait could not finish on a
// living object.
void FloatingVideoHost::releaseSurfaceAfterNextFrame(PlaybackSurfaceKind kind, const QString& mediaKey)
{
    if (!m_destroying)
        detach(releaseSurfaceAfterFrame(kind, mediaKey), this);
}

// Takes the key by value, since the caller's string may be gone when the frame ends, and checks
// the host's lifetime again before touching it.
QCoro::Task<> FloatingVideoHost::releaseSurfaceAfterFrame(PlaybackSurfaceKind kind, QString mediaKey)
{
    const Lifetime life(this);
    auto frame = m_services.window->endOfFrame();
    co_await std::move(frame);
    if (life)
        releaseSurface(kind, mediaKey);
}

void FloatingVideoHost::openAudioScreen(AudioPlayerScreenState::Inputs inputs)
{
    // With a screen already open, `changed` fires twice: once with no screen, then once with the
    // new one.
    closeAudioScreen();
    m_audioScreen = new AudioPlayerScreenState(std::move(inputs), audioScreenServices(), this);
    m_audioScreen->start();
    Q_EMIT changed();
}

void FloatingVideoHost::closeAudioScreen()
{
    if (!m_audioScreen)
        return;
    AudioPlayerScreenState* screen = m_audioScreen;
    // Emptied first, so a close() coming back from teardown() finds nothing to do, and listeners
    // of `changed` see no screen.
    m_audioScreen.clear();
    screen->teardown();
    screen->deleteLater();
    Q_EMIT changed();
}

void FloatingVideoHost::expandAudio()
{
    if (!audioState())
        return;
    // The copy keeps the player alive once setAudioState() drops the mini player's own reference.
    const MiniPlayerState audio = *audioState();
    const std::shared_ptr<MediaPlayer> player = std::dynamic_pointer_cast<MediaPlayer>(audio.player);
    // Checked before anything is changed, so a player of another type leaves the mini player as it
    // was.
    if (!player)
        return;
    const bool live = !player->disposed();
    const qint64 position = live ? player->positionMs() : 0;
    const bool playing = live && player->playing();
    // Takes the player out of the registry without disposing it, then claims the media for the
    // expanded screen before the mini player disappears.
    unregisterPlayer(audioMiniPlayerName(audio.mediaKey));
    claimSurface(PlaybackSurfaceKind::expanded, audio.mediaKey);
    setAudioState(std::nullopt);
    openAudioScreen({audio.download, player, position, playing});
}

// Moves the floating video's player into the full-window screen without reopening the file. A
// player at 12500 ms and paused is handed over as 12500 and false; a disposed one is not queried
// and gives 0 and false. Nothing happens when no floating video is showing.
void FloatingVideoHost::expandVideo()
{
    if (!state())
        return;
    const MiniVideoPlayerState video = *state();
    const std::shared_ptr<MediaPlayer> player = std::dynamic_pointer_cast<MediaPlayer>(video.player);
    if (!player)
        return;
    const bool live = !player->disposed();
    const qint64 position = live ? player->positionMs() : 0;
    const bool playing = live && player->playing();
    unregisterPlayer(floatingVideoPlayerName(video.mediaKey));
    claimSurface(PlaybackSurfaceKind::expanded, video.mediaKey);
    setState(std::nullopt);
    openVideoScreen({video.download, player, position, playing});
}

// Never suspends: the screen is already open when the call returns, and it is given no player and
// no position, only the download and the request to play.
QCoro::Task<> FloatingVideoHost::openFullPlayerFor(DownloadEntity download)
{
    openVideoScreen({std::move(download), nullptr, std::nullopt, true});
    co_return;
}

void FloatingVideoHost::openVideoScreen(VideoPlayerScreenState::Inputs inputs)
{
    closeVideoScreen();
    // Copied before `inputs` is moved into the screen, because the quick edits need the download
    // afterwards.
    const DownloadEntity download = inputs.download;
    m_videoScreen = new VideoPlayerScreenState(std::move(inputs), videoScreenServices(), this);
    const QPointer<VideoPlayerScreenState> screen = m_videoScreen;
    // The size is looked up each time it is asked for, since the player may not exist yet or may
    // change. A closed screen, a missing player or a disposed one gives an invalid QSize, so users
    // of the callback must handle that. Set before start(), so the quick edits already belong to
    // this download when the screen begins.
    m_quickEdit->setDownload(download, [screen] {
        return screen && screen->player() && !screen->player()->disposed() ? screen->player()->videoSize() : QSize();
    });
    m_videoScreen->start();
    Q_EMIT changed();
}

void FloatingVideoHost::closeVideoScreen()
{
    if (!m_videoScreen)
        return;
    VideoPlayerScreenState* screen = m_videoScreen;
    m_videoScreen.clear();
    screen->teardown();
    // The video screen's own close() call can lead here, so the object must survive until that
    // call has returned.
    screen->deleteLater();
    Q_EMIT changed();
}

void FloatingVideoHost::openImageViewer(DownloadEntity download, QList<DownloadEntity> carousel)
{
    closeImageViewer();
    ImageViewerState::Services services{m_services.desktop, m_services.timers, m_services.window};
    m_imageViewer = new ImageViewerState(std::move(download), std::move(carousel), std::move(services), this);
    // The viewer only asks to be closed; the host does the closing and owns the object.
    connect(m_imageViewer, &ImageViewerState::closeRequested, this, &FloatingVideoHost::closeImageViewer);
    Q_EMIT changed();
}

void FloatingVideoHost::closeImageViewer()
{
    if (!m_imageViewer)
        return;
    ImageViewerState* viewer = m_imageViewer;
    m_imageViewer.clear();
    // This can run inside the viewer's closeRequested signal, where deleting it directly would
    // destroy the sender during its own emit.
    viewer->deleteLater();
    Q_EMIT changed();
}

} // namespace korvel
