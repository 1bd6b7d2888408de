/*
 * Fills the panel player's Deps with shared services and small adapters over the floating video
 * host, the right panel and the desktop. The adapters refer to the host and the panel weakly, so
 * they check that their target still exists before using it. A handoff to the full window runs
 * from openFullPlayer to the host, which opens a screen, and on to a FullPlayerWatch that notes
 * the position until that screen is replaced or gone. The closed callback then carries the last
 * noted state back to the panel.
 */
#include "features/download_detail/wiring/panel_player_binding.h"

#include "core/platform/desktop/desktop_files.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/file_utils.h"
#include "features/download_list/presentation/download_files.h"
#include "features/download_detail/wiring/mpv_panel_player_source.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/playback_state/wiring/playback_state_providers.h"
#include "features/playback_state/wiring/watch_progress_provider.h"
#include "features/player/presentation/floating_video_host.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/domain/player_manager.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/shell/presentation/right_panel_notifier.h"
#include "features/shell/wiring/right_panel_provider.h"

namespace korvel {

namespace {

// Follows the full-window screen opened for a panel's player and gives back
// where it stood once it goes; a screen that moved on to another download
// keeps the media, so the panel does not take it back.
class FullPlayerWatch final : public QObject {
public:
    // As a child of the host the watch cannot outlive it. The change signal tells when the screen
    // goes, while the timer keeps the noted position fresh, since a destroyed screen can no longer
    // be asked where it stood.
    FullPlayerWatch(FloatingVideoHost& host, PlayerScreenCore* screen, qint64 downloadId,
                    std::function<void(std::optional<PlayerHandoffResult>)> closed)
        : QObject(&host)
        , m_host(&host)
        , m_screen(screen)
        , m_downloadId(downloadId)
        , m_closed(std::move(closed))
    {
        connect(&host, &FloatingVideoHost::changed, this, &FullPlayerWatch::check);
        m_follow = startTimer(100);
    }

private:
    void timerEvent(QTimerEvent*) override { note(); }
    void note()
    {
        // Once the screen is destroyed or disposed the values noted last stay as they are, and
        // those are what the panel gets back.
        if (!m_screen || m_screen->disposed())
            return;
        // The conversion cuts fractions, so 1500.7 is kept as 1500.
        m_result.positionMs = qint64(m_screen->property("position").toDouble());
        m_result.playing = m_screen->playing();
    }
    void check()
    {
        PlayerScreenCore* current = m_host->videoScreen();
        if (!current)
            current = m_host->audioScreen();
        // When the screen was destroyed and no other followed, both pointers are null and compare
        // equal. The second test keeps that case from passing as "still open" and lets the watch
        // end.
        if (current == m_screen && m_screen)
            return note();
        // For a watch on download 7, no screen at all or one showing download 7 gives true, and a
        // screen showing download 9 gives false.
        m_result.resume = !current || current->download().id == m_downloadId;
        // The timer and the signal stop before the callback runs, so a host change made by the
        // callback cannot enter check again and report twice.
        killTimer(m_follow);
        disconnect(m_host, nullptr, this, nullptr);
        // The callback and the result become locals, so the call below needs nothing from this
        // object, whose deletion waits for the event loop.
        const auto closed = std::move(m_closed);
        const PlayerHandoffResult result = m_result;
        deleteLater();
        if (closed)
            closed(result);
    }

    QPointer<FloatingVideoHost> m_host;
    QPointer<PlayerScreenCore> m_screen;
    qint64 m_downloadId;
    std::function<void(std::optional<PlayerHandoffResult>)> m_closed;
    PlayerHandoffResult m_result;
    int m_follow = 0;
};

// The panel's next download, shown in the right panel with autoplay.
class RightPanelNextDownload final : public NextDownloadShower {
public:
    explicit RightPanelNextDownload(std::weak_ptr<RightPanelNotifier> panel)
        : m_panel(std::move(panel))
    {
    }
    void showNext(const DownloadEntity& next) override
    {
        // The panel may have gone since the adapter was made; the next download is then dropped
        // silently.
        if (const auto notifier = m_panel.lock())
            notifier->showDetail(next, true);
    }

private:
    std::weak_ptr<RightPanelNotifier> m_panel;
};

// The floating video of the window; once it has gone it counts as open, so
// nothing is handed to it.
class FloatingMiniPlayer final : public MiniPlayerPresence, public MiniPlayerOpener {
public:
    explicit FloatingMiniPlayer(FloatingVideoHost& host)
        : m_host(&host)
    {
    }
    bool miniPlayerOpen() const override { return !m_host || m_host->state().has_value(); }
    void openMiniPlayer(MiniVideoPlayerState state) override
    {
        if (m_host)
            m_host->setState(std::move(state));
    }

private:
    QPointer<FloatingVideoHost> m_host;
};

// The window's full-screen video and audio players.
class FloatingVideoFullPlayer final : public FullPlayerOpener {
public:
    explicit FloatingVideoFullPlayer(FloatingVideoHost& host)
        : m_host(&host)
    {
    }
    void openFullPlayer(DownloadEntity download, std::shared_ptr<PipPlayer> player, qint64 positionMs, bool playing,
                        std::function<void(std::optional<PlayerHandoffResult>)> closed) override
    {
        // The screens need the mpv player itself. A null player or one of another kind gives null
        // here, and the handoff is refused with an empty result before this method returns.
        const std::shared_ptr<MpvPlayer> mpv = std::dynamic_pointer_cast<MpvPlayer>(player);
        if (!m_host || !mpv) {
            closed(std::nullopt);
            return;
        }
        // The id and the file kind are read before the download is moved into the inputs below.
        const qint64 id = download.id;
        const bool video = FileUtils::isVideoFile(download.filename);
        PlayerScreenCore::Inputs inputs{std::move(download), mpv, positionMs, playing};
        if (video)
            m_host->openVideoScreen(std::move(inputs));
        else
            m_host->openAudioScreen(std::move(inputs));
        // The cast brings both branches to the common base. Asking the host again also shows
        // whether a screen was opened; with none there is nothing to watch, and the panel gets the
        // empty result.
        PlayerScreenCore* screen =
            video ? static_cast<PlayerScreenCore*>(m_host->videoScreen()) : m_host->audioScreen();
        if (!screen) {
            closed(std::nullopt);
            return;
        }
        // No pointer is kept: the watch deletes itself when the screen goes, or the host deletes
        // it as its child.
        new FullPlayerWatch(*m_host, screen, id, std::move(closed));
    }
    void openPlayerFor(const DownloadEntity& download) override
    {
        if (m_host)
            detach(m_host->openFullPlayerFor(download), m_host);
    }
    void openImageViewer(const DownloadEntity& download) override
    {
        if (m_host)
            m_host->openImageViewer(download, {});
    }

private:
    QPointer<FloatingVideoHost> m_host;
};

// The file manager of the desktop; nothing outside the download's folder is
// handed to it.
class DesktopPanelFiles final : public DesktopFileOpener {
public:
    explicit DesktopPanelFiles(std::shared_ptr<DesktopFiles> desktop)
        : m_desktop(std::move(desktop))
    {
    }
    void revealFile(const DownloadEntity& download) override
    {
        // A download without a contained path, or a missing desktop service, makes this do
        // nothing.
        if (const std::optional<QString> path = DownloadFiles::containedPath(download); path && m_desktop)
            detach(m_desktop->reveal(*path), nullptr);
    }

private:
    std::shared_ptr<DesktopFiles> m_desktop;
};

} // namespace

PanelPlayerModel::Deps panelPlayerDeps(ProviderContainer& container, FloatingVideoHost& playback,
                                       std::shared_ptr<DesktopFiles> desktop, std::shared_ptr<FrameScheduler> frames)
{
    PanelPlayerModel::Deps deps;
    deps.players = mpvPanelPlayerSource(container.readShared(hardwareDecodeEnabledProvider));
    deps.registry = container.readShared(playerManagerProvider);
    deps.session = container.readShared(playbackSurfaceSessionProvider);
    deps.prefs = container.readShared(playerPrefsServiceProvider);
    deps.progress = container.readShared(watchProgressServiceProvider);
    deps.queue = container.readShared(playbackQueueProvider);
    deps.timers = container.readShared(timerSourceProvider);
    deps.frames = std::move(frames);
    // The adapter takes a weak reference, so the player's dependencies do not keep the right
    // panel's notifier alive.
    deps.next = std::make_shared<RightPanelNextDownload>(container.readShared(rightPanelProvider));
    // One object serves both roles, so the presence check and the opener work on the same host.
    const auto miniPlayer = std::make_shared<FloatingMiniPlayer>(playback);
    deps.miniPlayerPresence = miniPlayer;
    deps.miniPlayerOpener = miniPlayer;
    deps.fullPlayer = std::make_shared<FloatingVideoFullPlayer>(playback);
    deps.desktop = std::make_shared<DesktopPanelFiles>(std::move(desktop));
    return deps;
}

} // namespace korvel
