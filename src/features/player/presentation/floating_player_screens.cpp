// The floating players' host opening and closing the full-window audio and video players.
#include "features/player/presentation/floating_video_host.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/player/data/mpv_player.h"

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

} // namespace

void FloatingVideoHost::bindScreenServices(PlayerScreenServices& services)
{
    const Lifetime life(this);
    services.createPlayer = m_services.createPlayer;
    services.progress = m_services.progress;
    services.queue = m_services.queue;
    services.timers = m_services.timers;
    services.endOfFrame = m_services.endOfFrame;
    services.showError = m_services.showError;
    services.playback = m_services.playback;
    services.registerPlayer = [this, life](const QString& name, std::shared_ptr<PipPlayer> player) {
        if (life)
            registerPlayer(name, std::move(player));
    };
    services.unregisterPlayer = [this, life](const QString& name) {
        if (life)
            unregisterPlayer(name);
    };
    services.disposePlayer = [this, life](const QString& name) {
        if (life)
            disposePlayer(name);
    };
    services.claimSurface = [this, life](PlaybackSurfaceKind kind, const QString& key) {
        if (life)
            claimSurface(kind, key);
    };
    services.releaseSurface = [this, life](PlaybackSurfaceKind kind, const QString& key) {
        if (life && !m_destroying)
            detach(releaseSurfaceAfterFrame(kind, key), this);
    };
    services.openAudio = [this, life](DownloadEntity download) {
        if (life)
            openAudioScreen({std::move(download), nullptr, std::nullopt, true});
    };
    services.openVideo = [this, life](DownloadEntity download) {
        if (life)
            openVideoScreen({std::move(download), nullptr, std::nullopt, true});
    };
}

AudioPlayerScreenServices FloatingVideoHost::audioScreenServices()
{
    const Lifetime life(this);
    AudioPlayerScreenServices services;
    bindScreenServices(services);
    services.showMiniPlayer = [this, life](MiniPlayerState state) {
        if (life)
            setAudioState(std::move(state));
    };
    services.close = [this, life](PlayerHandoffResult) {
        if (life)
            closeAudioScreen();
    };
    return services;
}

VideoPlayerScreenServices FloatingVideoHost::videoScreenServices()
{
    const Lifetime life(this);
    VideoPlayerScreenServices services;
    bindScreenServices(services);
    services.close = [this, life](PlayerHandoffResult) {
        if (life)
            closeVideoScreen();
    };
    services.miniVideo = std::make_shared<HostMiniVideo>(QPointer<FloatingVideoHost>(this));
    services.pip = m_services.pip;
    services.desktop = m_services.desktop;
    services.screenshots = m_services.playerScreenshots;
    services.brandName = m_services.brandName;
    services.subtitles = m_services.videoSubtitles;
    services.ffmpeg = m_services.playerFfmpeg;
    services.trim = m_services.playerTrim;
    services.fullscreen = m_services.fullscreen;
    services.readFullscreen = [this, life]() -> bool {
        if (!life || !m_window)
            throw std::runtime_error("the main window is gone");
        return m_window->windowStates().testFlag(Qt::WindowFullScreen);
    };
    services.setFullscreen = [this, life](bool fullscreen) -> QCoro::Task<> {
        if (!life || !m_window)
            throw std::runtime_error("the main window is gone");
        // The window manager decides: the state is read back afterwards.
        if (fullscreen)
            m_window->showFullScreen();
        else
            m_window->showNormal();
        co_return;
    };
    return services;
}

void FloatingVideoHost::setWindow(QWindow* window)
{
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (!window)
        return;
    const std::shared_ptr<StateCell<bool>> fullscreen = m_services.fullscreen;
    const auto follow = [fullscreen](Qt::WindowState state) { fullscreen->set(state == Qt::WindowFullScreen); };
    connect(window, &QWindow::windowStateChanged, this, follow);
    follow(window->windowState());
}

QCoro::Task<> FloatingVideoHost::releaseSurfaceAfterFrame(PlaybackSurfaceKind kind, QString mediaKey)
{
    const Lifetime life(this);
    if (m_services.endOfFrame) {
        auto frame = m_services.endOfFrame();
        co_await std::move(frame);
    }
    if (life)
        releaseSurface(kind, mediaKey);
}

void FloatingVideoHost::openAudioScreen(AudioPlayerScreenState::Inputs inputs)
{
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
    m_audioScreen.clear();
    screen->teardown();
    screen->deleteLater();
    Q_EMIT changed();
}

void FloatingVideoHost::expandAudio()
{
    if (!audioState())
        return;
    const MiniPlayerState audio = *audioState();
    const std::shared_ptr<MpvPlayer> player = std::dynamic_pointer_cast<MpvPlayer>(audio.player);
    if (!player)
        return;
    const bool live = !player->disposed();
    const qint64 position = live ? player->positionMs() : 0;
    const bool playing = live && player->playing();
    unregisterPlayer(audioMiniPlayerName(audio.mediaKey));
    claimSurface(PlaybackSurfaceKind::expanded, audio.mediaKey);
    setAudioState(std::nullopt);
    openAudioScreen({audio.download, player, position, playing});
}

void FloatingVideoHost::expandVideo()
{
    if (!state())
        return;
    const MiniVideoPlayerState video = *state();
    const std::shared_ptr<MpvPlayer> player = std::dynamic_pointer_cast<MpvPlayer>(video.player);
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

QCoro::Task<> FloatingVideoHost::openFullPlayerFor(DownloadEntity download)
{
    openVideoScreen({std::move(download), nullptr, std::nullopt, true});
    co_return;
}

void FloatingVideoHost::openVideoScreen(VideoPlayerScreenState::Inputs inputs)
{
    closeVideoScreen();
    const DownloadEntity download = inputs.download;
    m_videoScreen = new VideoPlayerScreenState(std::move(inputs), videoScreenServices(), this);
    const QPointer<VideoPlayerScreenState> screen = m_videoScreen;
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
    screen->deleteLater();
    Q_EMIT changed();
}

void FloatingVideoHost::openImageViewer(DownloadEntity download, QList<DownloadEntity> carousel)
{
    closeImageViewer();
    const Lifetime life(this);
    ImageViewerState::Services services;
    services.desktop = m_services.desktop;
    services.timers = m_services.timers;
    services.showError = m_services.showError;
    services.close = [this, life] {
        if (life)
            closeImageViewer();
    };
    m_imageViewer = new ImageViewerState(std::move(download), std::move(carousel), std::move(services), this);
    Q_EMIT changed();
}

void FloatingVideoHost::closeImageViewer()
{
    if (!m_imageViewer)
        return;
    ImageViewerState* viewer = m_imageViewer;
    m_imageViewer.clear();
    viewer->deleteLater();
    Q_EMIT changed();
}

} // namespace korvel
