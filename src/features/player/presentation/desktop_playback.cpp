#include "features/player/presentation/desktop_playback.h"

#include "core/logging/app_logger.h"
#include "core/errors/app_exception.h"
#include "core/utils/async/detach.h"
#include "features/player/data/mpv_player.h"
#include "features/player/presentation/desktop_pip_window_service.h"
#include "features/player/presentation/floating_video_host.h"
#include "features/shell/presentation/desktop_pip_host.h"

#include <QPointer>

namespace korvel {

DesktopPlayback::DesktopPlayback(Options options, QObject* parent)
    : QObject(parent)
{
    QPointer<DesktopPlayback> self(this);
    auto createPlayer = options.createPlayer;
    auto hardwareDecode = options.hardwareDecodeEnabled;
    auto freshPlayer = [createPlayer, hardwareDecode] { return createPlayer(hardwareDecode && hardwareDecode()); };

    DesktopPipWindowService::Options window;
    window.createPlayer = createPlayer;
    window.timers = options.timers;
    m_window = std::make_shared<DesktopPipWindowService>(window);

    FloatingVideoHost::Services floating;
    floating.createPlayer = freshPlayer;
    const std::weak_ptr<DesktopPipWindowService> service = m_window;
    floating.pipBlocksSurface = [service](bool includeFinishing) {
        const auto held = service.lock();
        return held && held->blocksHostSurface(includeFinishing);
    };
    floating.enterPictureInPicture = [self](MiniVideoPlayerState state) {
        if (self)
            detach(self->m_host->beginEntry(std::move(state)), self.data());
    };
    m_floating = std::make_unique<FloatingVideoHost>(floating);
    FloatingVideoHost* host = m_floating.get();
    connect(m_window.get(), &DesktopPipWindowService::phaseChanged, host, &FloatingVideoHost::refresh);

    DesktopPipHostServices services;
    QPointer<FloatingVideoHost> video(host);
    services.floatingVideo = [video]() -> std::optional<MiniVideoPlayerState> {
        return video ? video->state() : std::nullopt;
    };
    services.setFloatingVideo = [video](std::optional<MiniVideoPlayerState> state) {
        if (video)
            video->setState(std::move(state));
    };
    services.claimSurface = [video](PlaybackSurfaceKind kind, const QString& key) {
        if (video)
            video->claimSurface(kind, key);
    };
    services.releaseSurface = [video](PlaybackSurfaceKind kind, const QString& key) {
        if (video)
            video->releaseSurface(kind, key);
    };
    services.createPlayer = freshPlayer;
    services.registerPlayer = [video](const QString& name, std::shared_ptr<PipPlayer> player) {
        if (video)
            video->registerPlayer(name, std::move(player));
    };
    services.unregisterPlayer = [video](const QString& name) {
        if (video)
            video->unregisterPlayer(name);
    };
    services.disposePlayer = [video](const QString& name) {
        if (video)
            video->disposePlayer(name);
    };
    services.dispose = [](PipPlayer& player) {
        if (auto* mpv = qobject_cast<MpvPlayer*>(&player))
            mpv->dispose();
    };
    services.showMainWindow = options.showMainWindow;
    services.endOfFrame = options.endOfFrame;
    auto timers = options.timers;
    services.wait = [timers](std::chrono::milliseconds delay) { return timers->delay(delay); };
    services.hardwareDecodeEnabled = hardwareDecode;
    services.closeMiniVideoPlayer = [video](MiniVideoPlayerState state) -> QCoro::Task<> {
        if (!video)
            co_return;
        auto closing = video->closeFloatingVideo(std::move(state));
        co_await std::move(closing);
    };
    services.openPlayerScreen = [video](MiniVideoPlayerState state, bool playing) -> QCoro::Task<> {
        if (!video)
            co_return;
        auto opening = video->openFullPlayer(std::move(state), playing);
        co_await std::move(opening);
    };
    m_host = std::make_unique<DesktopPipHost>(m_window, std::move(services));

    QPointer<DesktopPipHost> pipHost(m_host.get());
    m_window->onState = [pipHost](const DesktopPipPlaybackState& state) {
        if (pipHost)
            pipHost->handleState(state);
    };
    m_window->onEvent = [pipHost](DesktopPipEvent event) -> QCoro::Task<> {
        if (!pipHost)
            co_return;
        auto handling = pipHost->handleEvent(std::move(event));
        co_await std::move(handling);
    };
}

DesktopPlayback::~DesktopPlayback()
{
    // The window's hooks lead into the host, which goes first.
    m_window->onEvent = {};
    m_window->onState = {};
}

QCoro::Task<> DesktopPlayback::play(DownloadEntity download)
{
    auto playing = m_floating->play(std::move(download));
    co_await std::move(playing);
}

QCoro::Task<> DesktopPlayback::togglePip()
{
    auto toggling = m_host->togglePip();
    co_await std::move(toggling);
}

QCoro::Task<> DesktopPlayback::endPipSession()
{
    if (!m_window->isActive())
        co_return;
    auto ending = m_window->requestTerminal();
    co_await std::move(ending);
}

QCoro::Task<> DesktopPlayback::closePipForQuit()
{
    QPointer<DesktopPlayback> self(this);
    const std::optional<MiniVideoPlayerState> video = m_floating->state();
    auto disposing = m_window->disposeForQuit();
    const std::optional<DesktopPipPlaybackState> last = co_await std::move(disposing);
    if (!self || !video || !last || video->pipSessionId != last->sessionId)
        co_return;
    auto applying = m_host->applyStatePaused(video->player, *last);
    co_await std::move(applying);
}

} // namespace korvel
