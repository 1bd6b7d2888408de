/*
 * Puts together the desktop players with fakes and in-memory stores, and shows their overlays in a
 * real window. PlaybackParts holds the pieces and turns them into options; PlaybackFixture builds
 * DesktopPlayback from those, then loads a small QML scene bound to its floating video host.
 * VideoScreenFixture adds the full-window player on top. The parts are shared pointers also held
 * by the fixture, so a test can set a fake's answer or read its record while the players use it.
 * Construction follows declaration order, and several members depend on earlier ones.
 */
#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/presentation/playback_surface_session.h"
#include "features/playback_state/domain/player_prefs_service.h"
#include "features/playback_state/domain/player_manager.h"
#include "features/player/data/mini_player_position_service.h"
#include "features/player/data/mpv_player.h"
#include "features/player/data/player_ffmpeg_tools.h"
#include "features/player/data/player_screenshot_tool.h"
#include "features/player/data/player_trim_use_case.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/player/presentation/desktop_pip_window_service.h"
#include "features/player/presentation/desktop_playback.h"
#include "features/player/presentation/floating_video_host.h"
#include "features/player/presentation/video_player_screen_state.h"
#include "features/shell/shell_translations.h"
#include "player_fixture.h"
#include "player_port_fakes.h"
#include "recording_desktop.h"
#include "support/task_wait.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

namespace korvel::test {

// `host` is a required property, so the scene can't be created unless the view is given one
// beforehand.
inline const QByteArray overlaysView = R"(
import QtQuick
import Korvel.Player
Rectangle {
    id: root
    required property FloatingVideoHost host
    width: 960
    height: 600
    color: "#f4f4f6"
    PlaybackOverlays { anchors.fill: parent; host: root.host }
}
)";

// Every part the main window's players are put together from, each a
// small fake or a real one in memory.
struct PlaybackParts {
    // Declared first because the main window, the registry and the default for `playbackTimers`
    // are all built from it.
    std::shared_ptr<QtTimerSource> timers = std::make_shared<QtTimerSource>();
    MemoryStore preferences = makeMemoryStore();
    // Each download marked watched, in order, and once however often it was marked.
    QList<qint64> watched;
    QList<qint64> watchedOnce() const
    {
        // Keeps the first mark of each id: 7, 8, 7 gives 7, 8.
        QList<qint64> once;
        for (qint64 id : watched)
            if (!once.contains(id))
                once.append(id);
        return once;
    }
    std::shared_ptr<CountingPlayers> players = std::make_shared<CountingPlayers>();
    std::shared_ptr<FixedPlayerSettings> settings = std::make_shared<FixedPlayerSettings>();
    std::shared_ptr<RecordingHostWindow> mainWindow = std::make_shared<RecordingHostWindow>(timers);
    std::shared_ptr<RecordingFollower> follower = std::make_shared<RecordingFollower>();
    // What the file dialog answers.
    std::shared_ptr<AnsweringPicker> picker = std::make_shared<AnsweringPicker>();
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    std::shared_ptr<PlaybackQueueNotifier> queue = std::make_shared<PlaybackQueueNotifier>();
    std::shared_ptr<DisplaySleepInhibitor> displaySleep = unconnectedDisplaySleep();
    std::shared_ptr<StateCell<bool>> fullscreen = std::make_shared<StateCell<bool>>(false);
    std::shared_ptr<PlayerManager> registry = std::make_shared<PlayerManager>(timers);
    std::shared_ptr<PlaybackSurfaceSessionNotifier> session = std::make_shared<PlaybackSurfaceSessionNotifier>();
    std::shared_ptr<StateCell<std::optional<MiniVideoPlayerState>>> videoState =
        std::make_shared<StateCell<std::optional<MiniVideoPlayerState>>>();
    std::shared_ptr<StateCell<std::optional<MiniPlayerState>>> audioState =
        std::make_shared<StateCell<std::optional<MiniPlayerState>>>();
    SharedPlaybackValues shared;
    std::chrono::milliseconds resumeInterval = std::chrono::seconds(5);
    // The players' own timers; a test that drives time hands in manual ones.
    std::shared_ptr<TimerSource> playbackTimers = timers;
    // The callback holds `this`, so the parts have to stay at the address where they were built.
    std::shared_ptr<WatchProgressService> progress =
        std::make_shared<WatchProgressService>(preferences.store, std::make_shared<SystemClock>(),
                                               [this](qint64 id) { watched.append(id); });
    std::shared_ptr<MiniPlayerPositionService> positions = std::make_shared<MiniPlayerPositionService>(preferences.store);
    // The shared parts are the same objects on each call, while the screenshot, trim, search and
    // quick edit helpers are made anew and can't be reached through the fixture's own fields.
    DesktopPlayback::Options options()
    {
        DesktopPlayback::Options options{playbackTimers, players, settings, mainWindow, follower};
        options.registry = registry;
        options.session = session;
        options.videoState = videoState;
        options.audioState = audioState;
        options.playback = shared;
        options.resumeInterval = resumeInterval;
        options.queue = queue;
        options.progress = progress;
        options.positions = positions;
        // Screenshots through the ffmpeg on the path, in another brand's folder.
        options.playerScreenshots = std::make_shared<PlayerScreenshotTool>(
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("ffmpeg"); });
        options.brandName = QStringLiteral("Murello");
        options.desktop = desktop;
        options.videoSubtitles.prefs = std::make_shared<PlayerPrefsService>(preferences.store);
        options.videoSubtitles.preferences = preferences.store;
        // One instance serves both the player's tools and the trim use case below.
        const auto ffmpeg = std::make_shared<PlayerFfmpegTools>(
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("ffmpeg"); });
        options.playerFfmpeg = ffmpeg;
        options.playerTrim = std::make_shared<TrimVideoUseCase>(ffmpeg);
        options.videoSubtitles.picker = picker;
        options.videoSubtitles.search = std::make_shared<NoSubtitleSearch>();
        options.displaySleep = displaySleep;
        options.fullscreen = fullscreen;
        options.quickEdit.config = std::make_shared<KeptEdits>();
        options.quickEdit.queue = std::make_shared<HeldQueue>();
        return options;
    }

    // `timers` is already built when this list runs, so it can stand in when no driven source is
    // given. A driven source replaces only the players' timers; the main window's frames and the
    // registry stay on real Qt timers.
    explicit PlaybackParts(std::chrono::milliseconds resumeEvery, std::shared_ptr<TimerSource> driven)
        : resumeInterval(resumeEvery)
        , playbackTimers(driven ? std::move(driven) : timers)
    {
    }
};

// The main window's players as the application puts them together, drawn
// in a window like the shell's content, with the play queue and the resume
// points in memory.
struct PlaybackFixture : PlaybackParts {
    // The base class is complete by now, so options() sees the interval and timers passed to the
    // constructor. Anything a test changes in `resumeInterval` or `playbackTimers` later doesn't
    // reach these options.
    DesktopPlayback playback{options()};
    QTemporaryDir folder;
    QQuickView view;

    explicit PlaybackFixture(std::chrono::milliseconds resumeEvery = std::chrono::seconds(5),
                             std::shared_ptr<TimerSource> driven = nullptr)
        : PlaybackParts(resumeEvery, std::move(driven))
    {
        const QString file = folder.filePath(QStringLiteral("Overlays.qml"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(overlaysView);
        // Closing flushes the text to disk before the view reads the file.
        out.close();
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Has to come before setSource(), which creates the scene and needs the required `host` by
        // then.
        view.setInitialProperties({{QStringLiteral("host"), QVariant::fromValue(host())}});
        view.setSource(QUrl::fromLocalFile(file));
        if (!view.errors().isEmpty())
            qWarning() << view.errors();
        view.show();
        // Load errors and a missing window only warn, since a constructor can't fail the test by a
        // return value; the test then fails on what it looks for.
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning() << "the view was never exposed";
    }
    // Drops the scene while `playback` is still alive, so no item outlives the host it is bound
    // to. `view` is declared last for the same reason: it is destroyed first.
    ~PlaybackFixture() { view.setSource({}); }

    FloatingVideoHost* host() const { return playback.floatingVideo(); }
    DesktopPipWindowService* window() const { return playback.pipWindow(); }
    std::shared_ptr<PipPlayer> hostPlayer() const { return host()->state() ? host()->state()->player : nullptr; }
    QQuickItem* item(const QString& name) const { return findItem(view.contentItem(), name); }
    bool miniShown() const
    {
        // The item may be absent from the scene or present but hidden; both count as not shown.
        QQuickItem* mini = item(QStringLiteral("mini_video_player"));
        return mini && mini->isVisible();
    }
    QQuickItem* audioCard() const { return item(QStringLiteral("mini_audio_player")); }
    std::shared_ptr<PipPlayer> audioPlayer() const
    {
        return host()->audioState() ? host()->audioState()->player : nullptr;
    }
    std::optional<qint64> resumeAt(qint64 downloadId) const
    {
        // Empty when nothing is saved, which keeps that case apart from a saved position of 0.
        const std::optional<WatchProgress> saved = progress->getProgress(downloadId);
        return saved ? std::optional(saved->positionMs) : std::nullopt;
    }
    // -1 means there is no audio player, as 0 is a real position.
    qint64 audioPosition() const { return audioPlayer() ? audioPlayer()->positionMs() : -1; }

    // The floating video plays from 1 s, then moves into the window.
    bool enterPip()
    {
        // The routed check guards the next line, which uses the host's player without testing it
        // for null. Each task is waited for in turn, so the seek is done before the player changes
        // place.
        if (waitTask(playback.playOnOverlay(clipDownload())) != PlaybackSurfaceRouteOutcome::routed)
            return false;
        waitTask(hostPlayer()->seek(1000));
        waitTask(playback.togglePip());
        return window()->phase() == DesktopPipSessionPhase::active;
    }
};

// The overlays with the full-window video player opened on a download.
struct VideoScreenFixture : PlaybackFixture {
    using PlaybackFixture::PlaybackFixture;
    VideoPlayerScreenState* screen() const { return host()->videoScreen(); }
    // Emits the signal by name instead of sending a mouse event, so it works wherever the item
    // lies and whatever covers it.
    void clickItem(const QString& name) const { QMetaObject::invokeMethod(item(name), "clicked"); }
    bool open(const DownloadEntity& download, bool autoPlay = true)
    {
        host()->openVideoScreen({download, nullptr, std::nullopt, autoPlay});
        // The screen may not exist yet on the first polls, so it is tested before use. Waiting for
        // a duration as well as readiness means the media's length is known when a test goes on; a
        // timeout gives false.
        return QTest::qWaitFor([this] { return screen() && screen()->ready() && screen()->duration() > 0; });
    }
    // Where the keys see the player: the shared position, once it has caught up.
    qint64 position() const { return qint64(screen()->position()); }
    bool seekAndWait(qint64 ms)
    {
        screen()->seek(double(ms));
        // The position needn't land exactly on the target: for 2000 ms, 1881 to 2119 passes, just
        // under three frames of the 25 fps clip on either side.
        return QTest::qWaitFor([this, ms] { return qAbs(position() - ms) < 120; });
    }
};

// Makes the clip and the song the playback tests play and installs the
// texts they show; the failure, or empty when all is ready.
inline QString preparePlaybackMedia()
{
    // Cheap to call again, because each path is kept after the first attempt; a failed attempt is
    // kept too and gives the same message.
    if (playerClip().isEmpty())
        return QStringLiteral("ffmpeg could not make the clip");
    if (playerSong().isEmpty())
        return QStringLiteral("ffmpeg could not make the song");
    installTranslations();
    return {};
}

} // namespace korvel::test
