/*
 * Builds the desktop's floating players, their picture-in-picture window and the routing between
 * them, then serves play, toggle, quit and suspend requests on top. The constructor wires the
 * parts with non-owning references, so its order of construction matters: window service, floating
 * host, routing, overlay hosts, picture-in-picture host, hooks. From then on control runs both
 * ways. Requests go down through the coordinator or the hosts, while the floating host's changed
 * signal leads to followFloatingVideo, which passes the new state to the overlay hosts and the
 * follower. The coroutines copy what they need before they suspend and check a Lifetime before
 * they touch members again.
 */
#include "features/player/presentation/desktop_playback.h"

#include "core/config/app_constants.h"
#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/required_port.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/domain/playback_queue_service.h"
#include "features/player/domain/media_player.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/player/presentation/desktop_pip_window_service.h"
#include "features/player/presentation/desktop_playback_ports.h"
#include "features/player/presentation/floating_video_host.h"
#include "features/player/presentation/player_window_policy.h"
#include "features/player/presentation/playback_surface_coordinator.h"
#include "features/shell/presentation/desktop_pip_host.h"
#include "features/shell/presentation/overlay_playback_host.h"

#include <QPointer>

namespace korvel {

namespace {

// The main window's picture-in-picture host and window, for the players
// that hand themselves over.
class HostPipWindowStarter final : public PipWindowStarter {
public:
    HostPipWindowStarter(QPointer<DesktopPlayback> playback, std::weak_ptr<DesktopPipWindowService> window)
        : m_playback(std::move(playback))
        , m_window(std::move(window))
    {
    }
    // Throws when the playback is gone, since there is no empty request to answer with. The host
    // is asked for at call time because it does not exist yet when the constructor makes this
    // starter.
    DesktopPipLaunchRequest request(const MiniVideoPlayerState& state) override
    {
        if (!m_playback)
            throw std::runtime_error("the main window's playback is gone");
        return m_playback->pipHost()->createRequest(state);
    }
    QCoro::Task<> start(DesktopPipLaunchRequest request) override
    {
        // The locked pointer stays in the coroutine's frame, so the service lives until open has
        // finished, even if its owner lets go of it meanwhile.
        const std::shared_ptr<DesktopPipWindowService> window = m_window.lock();
        if (!window)
            throw std::runtime_error("the picture-in-picture window service is gone");
        auto opening = window->open(std::move(request));
        co_await std::move(opening);
    }

private:
    QPointer<DesktopPlayback> m_playback;
    std::weak_ptr<DesktopPipWindowService> m_window;
};

// The floating players' buttons and hand-overs, led to the playback's
// hosts while it lives.
class PlaybackFloatingControls final : public FloatingPlayerControls {
public:
    PlaybackFloatingControls(QPointer<DesktopPlayback> playback, std::weak_ptr<DesktopPipWindowService> window,
                             std::shared_ptr<OverlayPlayQueue> queue)
        : m_playback(std::move(playback))
        , m_window(std::move(window))
        , m_queue(std::move(queue))
    {
    }
    // A service that is gone blocks nothing, so the answer is then false.
    bool pipBlocksSurface(bool includeFinishing) const override
    {
        const std::shared_ptr<DesktopPipWindowService> window = m_window.lock();
        return window && window->blocksHostSurface(includeFinishing);
    }
    // The interface returns void and cannot wait, so the hand-over runs on as a detached task tied
    // to the playback. The state is taken by value and moved on, because the caller's copy may be
    // gone before the task ends.
    void enterPictureInPicture(MiniVideoPlayerState state) override
    {
        if (m_playback)
            detach(m_playback->pipHost()->beginEntry(std::move(state)), m_playback);
    }
    void close() override
    {
        if (m_playback)
            detach(m_playback->videoOverlay()->close(), m_playback);
    }
    void closeAudio() override
    {
        if (m_playback)
            detach(m_playback->audioOverlay()->close(), m_playback);
    }
    // Needs no check of m_playback: the queue is held by shared ownership and so is there as long
    // as these controls are.
    void saveResumePoint(const DownloadEntity& download, PipPlayer& player) override
    {
        saveOverlayResumePoint(*m_queue, download.id, player);
    }

private:
    QPointer<DesktopPlayback> m_playback;
    std::weak_ptr<DesktopPipWindowService> m_window;
    std::shared_ptr<OverlayPlayQueue> m_queue;
};

// The user's background audio setting, which the picture-in-picture window
// holds on while it runs.
class SettingOrPipBackgroundAudio final : public BackgroundAudio {
public:
    SettingOrPipBackgroundAudio(std::shared_ptr<PlayerSettings> settings, std::weak_ptr<DesktopPipWindowService> window)
        : m_settings(std::move(settings))
        , m_window(std::move(window))
    {
    }
    // Worked out afresh at each call. With the setting off, the answer is true while a session is
    // in any phase but idle, and turns false again once the session is over; the setting itself is
    // not changed.
    bool allowed() const override
    {
        const std::shared_ptr<DesktopPipWindowService> window = m_window.lock();
        return m_settings->backgroundAudioEnabled() || (window && window->isActive());
    }

private:
    std::shared_ptr<PlayerSettings> m_settings;
    std::weak_ptr<DesktopPipWindowService> m_window;
};

// Every part of the options but the brand name and the quick edits', which
// their panel checks as the floating players' host makes it.
void requireParts(const DesktopPlayback::Options& options)
{
    constexpr const char* owner = "DesktopPlayback";
    requiredPort(options.timers, owner, "TimerSource");
    requiredPort(options.players, owner, "PlayerFactory");
    requiredPort(options.settings, owner, "PlayerSettings");
    requiredPort(options.window, owner, "PlayerHostWindow");
    requiredPort(options.follower, owner, "PlaybackFollower");
    requiredPort(options.queue, owner, "PlaybackQueueNotifier");
    requiredPort(options.progress, owner, "WatchProgressService");
    requiredPort(options.positions, owner, "MiniPlayerPositionService");
    requiredPort(options.registry, owner, "PlayerManager");
    requiredPort(options.session, owner, "PlaybackSurfaceSessionNotifier");
    requiredPort(options.videoState, owner, "floating video state");
    requiredPort(options.audioState, owner, "audio mini player state");
    requiredPort(options.displaySleep, owner, "DisplaySleepInhibitor");
    requiredPort(options.playerScreenshots, owner, "VideoScreenshotter");
    requiredPort(options.playerFfmpeg, owner, "PlayerFfmpegTools");
    requiredPort(options.playerTrim, owner, "VideoTrimmer");
    requiredPort(options.fullscreen, owner, "fullscreen state");
    requiredPort(options.desktop, owner, "DesktopFiles");
    requiredPort(options.videoSubtitles.prefs, owner, "PlayerPrefsService");
    requiredPort(options.videoSubtitles.preferences, owner, "PreferenceStore");
    requiredPort(options.videoSubtitles.picker, owner, "SubtitleFilePicker");
    requiredPort(options.videoSubtitles.search, owner, "SubtitleSearchSheets");
}

} // namespace

DesktopPlayback::DesktopPlayback(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Has to read m_options, as the parameter was moved from above, and has to come before the
    // first port is used below.
    requireParts(m_options);
    const std::shared_ptr<PlayerFactory> players = m_options.players;
    const std::shared_ptr<PlayerSettings> settings = m_options.settings;
    const std::shared_ptr<PlayerHostWindow> mainWindow = m_options.window;
    // What the floating video's host and the window's host share: the queue,
    // its routing and the resume points.
    const auto playQueue =
        std::make_shared<DesktopPlayQueue>(m_options.queue, m_options.progress, QPointer<DesktopPlayback>(this));

    // The state period and the view keep their defaults, so the window reports every 500 ms.
    DesktopPipWindowService::Options window;
    window.players = players;
    window.timers = m_options.timers;
    window.hostWindow = mainWindow;
    m_window = std::make_shared<DesktopPipWindowService>(window);

    FloatingVideoHost::Services floating;
    floating.players = players;
    floating.settings = settings;
    // The controls, the starter and the background audio rule get a weak reference and lock it per
    // call, so handing them out does not prolong the service's life.
    const std::weak_ptr<DesktopPipWindowService> service = m_window;
    floating.controls = std::make_shared<PlaybackFloatingControls>(QPointer<DesktopPlayback>(this), service, playQueue);
    floating.pip = std::make_shared<HostPipWindowStarter>(QPointer<DesktopPlayback>(this), service);
    floating.window = mainWindow;
    floating.positions = m_options.positions;
    floating.progress = m_options.progress;
    floating.queue = m_options.queue;
    floating.timers = m_options.timers;
    floating.registry = m_options.registry;
    floating.session = m_options.session;
    floating.videoState = m_options.videoState;
    floating.audioState = m_options.audioState;
    floating.playback = m_options.playback;
    floating.resumeInterval = m_options.resumeInterval;
    floating.playerScreenshots = m_options.playerScreenshots;
    floating.videoSubtitles = m_options.videoSubtitles;
    floating.playerFfmpeg = m_options.playerFfmpeg;
    floating.playerTrim = m_options.playerTrim;
    floating.quickEdit = m_options.quickEdit;
    // Has to follow the copy of quickEdit, which would otherwise overwrite it. A window the caller
    // put into the quick edit options is replaced by the main window.
    floating.quickEdit.window = mainWindow;
    // An empty brand name is allowed and falls back to the application's own name.
    floating.brandName = m_options.brandName.isEmpty() ? AppConstants::appName() : m_options.brandName;
    floating.fullscreen = m_options.fullscreen;
    floating.desktop = m_options.desktop;
    m_floating = std::make_unique<FloatingVideoHost>(floating);
    m_windowPolicy = std::make_unique<PlayerWindowPolicy>(
        m_options.registry, std::make_shared<SettingOrPipBackgroundAudio>(settings, service), m_options.displaySleep);
    FloatingVideoHost* host = m_floating.get();
    QPointer<FloatingVideoHost> video(host);
    // Whether the window blocks the host's surface depends on the session's phase, so the floating
    // host has to look again at each phase change.
    connect(m_window.get(), &DesktopPipWindowService::phaseChanged, host, &FloatingVideoHost::refresh);

    // The floating host and the window service are handed over as plain pointers, so both have to
    // outlive the coordinator's use of them.
    PlaybackSurfaceCoordinator::Services routing;
    routing.floating = host;
    routing.window = m_window.get();
    routing.progress = m_options.progress;
    routing.settings = settings;
    routing.timers = m_options.timers;
    m_coordinator = std::make_unique<PlaybackSurfaceCoordinator>(routing);

    using Overlay = FloatingOverlaySurface::Overlay;
    // The video and audio hosts share one queue and one floating host; the name and the Overlay
    // value tell them apart.
    m_overlay = std::make_unique<OverlayPlaybackHost>(
        QStringLiteral("video"), playQueue,
        std::make_shared<FloatingOverlaySurface>(video, Overlay::video, mainWindow));
    m_audioOverlay = std::make_unique<OverlayPlaybackHost>(
        QStringLiteral("audio"), playQueue,
        std::make_shared<FloatingOverlaySurface>(video, Overlay::audio, mainWindow));
    m_host = std::make_unique<DesktopPipHost>(
        m_window, std::make_shared<FloatingPipVideo>(video, QPointer<OverlayPlaybackHost>(m_overlay.get())),
        std::make_shared<FloatingPipPlayers>(video, players, settings),
        std::make_shared<DesktopPipMainWindow>(mainWindow, m_options.timers),
        playQueue);

    // The hooks are stored in the service, which is shared with the host made above, so they hold
    // a guarded pointer and do nothing once the host is gone.
    QPointer<DesktopPipHost> pipHost(m_host.get());
    m_window->onState = [pipHost](const DesktopPipPlaybackState& state) {
        if (pipHost)
            pipHost->handleState(state);
    };
    // A lambda's captures live in the stored function, not in the coroutine's frame. That is why
    // pipHost is used before the co_await and not after it, while the event is a parameter and is
    // moved on.
    m_window->onEvent = [pipHost](DesktopPipEvent event) -> QCoro::Task<> {
        if (!pipHost)
            co_return;
        auto handling = pipHost->handleEvent(std::move(event));
        co_await std::move(handling);
    };
    // Connected last, when both overlay hosts that followFloatingVideo writes to exist.
    connect(host, &FloatingVideoHost::changed, this, &DesktopPlayback::followFloatingVideo);
}

DesktopPlayback::~DesktopPlayback()
{
    // The window's hooks lead into the host, which goes first.
    m_window->onEvent = {};
    m_window->onState = {};
    // A changed signal sent during teardown could otherwise run followFloatingVideo on members
    // that are already destroyed.
    disconnect(m_floating.get(), nullptr, this, nullptr);
}

// The floating players' hosts follow their states: completions of a new
// player advance the queue, a closed overlay frees its surface, and a right
// panel showing another download's detail follows the one now playing.
void DesktopPlayback::followFloatingVideo()
{
    const std::optional<MiniVideoPlayerState>& video = m_floating->state();
    const std::optional<MiniPlayerState>& audio = m_floating->audioState();
    m_overlay->setState(video ? std::optional<OverlayPlayback>(OverlayPlayback{video->player, video->download, video->mediaKey})
                              : std::nullopt);
    m_audioOverlay->setState(audio ? std::optional<OverlayPlayback>(OverlayPlayback{audio->player, audio->download, audio->mediaKey})
                                   : std::nullopt);
    const std::optional<QString> videoKey = video ? std::optional<QString>(video->mediaKey) : std::nullopt;
    // Releases the old key when it is replaced or gone: from A to B, or from A to nothing, A is
    // released. From nothing to A, or while A stays, nothing is.
    if (m_shownKey && m_shownKey != videoKey) {
        // The video may have been shown under either kind of surface, so both are released for the
        // old key; audio below has the mini player's alone.
        m_floating->releaseSurface(PlaybackSurfaceKind::miniPlayer, *m_shownKey);
        m_floating->releaseSurface(PlaybackSurfaceKind::pictureInPicture, *m_shownKey);
    }
    m_shownKey = videoKey;
    const std::optional<QString> audioKey = audio ? std::optional<QString>(audio->mediaKey) : std::nullopt;
    if (m_shownAudioKey && m_shownAudioKey != audioKey)
        m_floating->releaseSurface(PlaybackSurfaceKind::miniPlayer, *m_shownAudioKey);
    m_shownAudioKey = audioKey;
    // Video wins over audio. With video 7 and audio 9 both up, 7 counts as playing; when the video
    // closes, 9 does and is followed in turn.
    const DownloadEntity* playing = video ? &video->download : audio ? &audio->download : nullptr;
    const std::optional<qint64> shown = playing ? std::optional<qint64>(playing->id) : std::nullopt;
    // The host also signals changes that leave the download the same, and those must not make the
    // panel follow again.
    if (shown == m_shownDownload)
        return;
    // Stored even when nothing plays, so that closing download 7 and starting it again counts as a
    // change and is followed again.
    m_shownDownload = shown;
    if (playing)
        m_options.follower->follow(*playing);
}

QCoro::Task<PlaybackSurfaceRouteOutcome> DesktopPlayback::routeToActiveOverlay(DownloadEntity download,
                                                                               bool restartIfSame)
{
    auto routing = m_coordinator->routeToActiveOverlay(std::move(download), restartIfSame);
    co_return co_await std::move(routing);
}

// Tries the overlay that is already up, and opens a new floating player when none was available,
// the file is playable and nothing has appeared during the wait. Any other outcome goes back to
// the caller unchanged.
QCoro::Task<PlaybackSurfaceRouteOutcome> DesktopPlayback::playOnOverlay(DownloadEntity download)
{
    const Lifetime life(this);
    // Counted before the routing, so a later tap overtakes this one even if that tap ends up
    // routed. If this call gets 1 and the next gets 2, stillWanted here turns false.
    const quint64 generation = ++m_freshOpens;
    auto routing = routeToActiveOverlay(download);
    const PlaybackSurfaceRouteOutcome outcome = co_await std::move(routing);
    // The life check has to stay first: the conditions after it read members, which are gone if
    // the playback died during the wait. They are read now and not before the wait, because a
    // player or a session may have started meanwhile.
    if (!life || outcome != PlaybackSurfaceRouteOutcome::unavailable || !isPlayableQueueItem(download) ||
        m_floating->state() || m_floating->audioState() || m_window->isActive())
        co_return outcome;
    // A newer tap overtakes this one while the file opens.
    auto stillWanted = [this, life, generation] { return life && m_freshOpens == generation; };
    // A download without saved progress starts at 0.
    const std::optional<WatchProgress> saved = m_options.progress->getProgress(download.id);
    const qint64 startMs = saved ? saved->positionMs : 0;
    // Copied because the download is moved into the player below, while the warning still needs
    // its name.
    const QString fileName = download.filename;
    // The file type is decided before either branch moves the download, and just one branch runs.
    // A failure arrives as a Result instead of an exception, so it can be logged and answered as
    // failed.
    auto opening = caught(FileUtils::isAudioFile(download.filename)
                              ? m_floating->playAudio(std::move(download), startMs, std::move(stillWanted))
                              : m_floating->play(std::move(download), startMs, std::move(stillWanted)));
    const Result<bool> opened = co_await std::move(opening);
    if (opened.isFailure()) {
        appLogger().warning(QStringLiteral("Cannot play ") + fileName + QStringLiteral(" in a floating player: ") +
                            errorText(opened.exceptionOrNull()));
        co_return PlaybackSurfaceRouteOutcome::failed;
    }
    // The code past the last wait uses locals alone, so it needs no further life check. An answer
    // of false means that the opening was given up, and is reported as superseded rather than
    // failed.
    co_return opened.dataOrThrow() ? PlaybackSurfaceRouteOutcome::routed : PlaybackSurfaceRouteOutcome::superseded;
}

// A file that is neither audio nor video opens no screen.
void DesktopPlayback::openPlayerScreen(const DownloadEntity& download)
{
    if (FileUtils::isAudioFile(download.filename))
        m_floating->openAudioScreen({download, nullptr, std::nullopt, true});
    else if (FileUtils::isVideoFile(download.filename))
        m_floating->openVideoScreen({download, nullptr, std::nullopt, true});
}

void DesktopPlayback::play(const DownloadEntity& download) { detach(playTask(download), this); }

// Takes the download by value, since the reference given to play may be dead by the time the
// routing answers. The full screen opens when no overlay or window session is up, or when the
// routing did not take place.
QCoro::Task<> DesktopPlayback::playTask(DownloadEntity download)
{
    const Lifetime life(this);
    if (m_floating->state() || m_floating->audioState() || m_window->isActive()) {
        auto routing = routeToActiveOverlay(download);
        const PlaybackSurfaceRouteOutcome outcome = co_await std::move(routing);
        if (!life || routeTookPlace(outcome))
            co_return;
    }
    openPlayerScreen(download);
}

QCoro::Task<> DesktopPlayback::togglePip()
{
    // The full video screen holds its player with no floating video to
    // enter from: the shortcut presses the screen's own button instead.
    const QPointer<VideoPlayerScreenState> screen = m_floating->videoScreen();
    // While a session runs, the toggle goes to the host even with a video screen open, and so does
    // it when the screen is already closing.
    if (screen && !screen->closing() && !m_window->isActive()) {
        auto opening = screen->openPipTask();
        co_await std::move(opening);
        co_return;
    }
    auto toggling = m_host->togglePip();
    co_await std::move(toggling);
}

QCoro::Task<> DesktopPlayback::endPipSession()
{
    // Without a session the call completes at once and asks the window for nothing.
    if (!m_window->isActive())
        co_return;
    auto ending = m_window->requestTerminal();
    co_await std::move(ending);
}

void DesktopPlayback::watchWindow(QWindow* window)
{
    m_windowPolicy->watch(window);
    m_floating->setWindow(window);
}

// Ends the window's session and carries its last position back to the floating video's player and
// to the saved progress.
QCoro::Task<> DesktopPlayback::closePipForQuit()
{
    const Lifetime life(this);
    // Copied before the session is disposed of, because the floating state may change during the
    // wait. The shared progress service is copied too, so that the save at the end does not reach
    // through this object.
    const std::optional<MiniVideoPlayerState> video = m_floating->state();
    const std::shared_ptr<WatchProgressService> progress = m_options.progress;
    auto disposing = m_window->disposeForQuit();
    const std::optional<DesktopPipPlaybackState> last = co_await std::move(disposing);
    // The window's last state counts for this video if both carry the same session id; a state
    // from another session would put a foreign position on the player and into the progress.
    if (!life || !video || !last || video->pipSessionId != last->sessionId)
        co_return;
    auto applying = m_host->applyStatePaused(video->player, *last);
    co_await std::move(applying);
    // A duration of 0 means there is no length to save against: at position 90000 and duration 0
    // the player is still updated, but nothing is saved.
    if (last->durationMs > 0)
        progress->savePosition(video->download.id, last->positionMs, last->durationMs);
}

QCoro::Task<> DesktopPlayback::quiesceVideoSurfaces()
{
    appLogger().warning(QStringLiteral("Quiescing Windows video/DirectComposition surfaces: windows suspend"));
    auto quiescing = quiesceSteps();
    // A failure is logged and goes no further, so the caller's wait ends normally whether or not
    // all the steps were done.
    const Caught<void> quiesced = co_await caught(std::move(quiescing));
    if (quiesced.isFailure())
        appLogger().warning(QStringLiteral("Failed to quiesce Windows video surfaces: ")
                            + errorText(quiesced.exceptionOrNull()));
}

// Works from the outside in: the window's session, then the floating video, then the video players
// still left. Each wait is followed by a life check if members are used after it.
QCoro::Task<> DesktopPlayback::quiesceSteps()
{
    const Lifetime life(this);
    if (m_window->isActive()) {
        // Taken before the disposal, so the player that belongs to the session is at hand even if
        // the floating state changes meanwhile.
        const std::optional<MiniVideoPlayerState> video = m_floating->state();
        auto disposing = m_window->disposeForQuit();
        const std::optional<DesktopPipPlaybackState> last = co_await std::move(disposing);
        if (!life)
            co_return;
        if (video && last) {
            // Comes before the overlay is closed below, so that the player has the window's last
            // state by then.
            auto applying = m_host->applyStatePaused(video->player, *last);
            co_await std::move(applying);
            if (!life)
                co_return;
        }
    }
    // Reads the state again instead of using the copy above, which may be out of date after the
    // waits.
    if (m_floating->state()) {
        auto closing = m_overlay->close();
        co_await std::move(closing);
        if (!life)
            co_return;
    }
    auto pausing = m_floating->pauseVideoPlayers();
    co_await std::move(pausing);
}

} // namespace korvel
