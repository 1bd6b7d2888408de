#include "core/platform/timer_source.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/playback_types/playback_queue_notifier.h"
#include "features/player/data/mpv_player.h"
#include "features/player/data/watch_progress_service.h"
#include "features/player/presentation/desktop_pip_window_service.h"
#include "features/player/presentation/desktop_playback.h"
#include "features/player/presentation/floating_video_host.h"
#include "features/player/presentation/pip_child_window.h"
#include "player_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvel;
using namespace korvel::test;

namespace {

const QByteArray overlaysView = R"(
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

// The main window's players as the application puts them together, drawn
// in a window like the shell's content, with the play queue and the resume
// points in memory.
struct PlaybackFixture {
    std::shared_ptr<QtTimerSource> timers = std::make_shared<QtTimerSource>();
    MemoryStore preferences = makeMemoryStore();
    QList<qint64> watched;
    QList<qint64> followed;
    std::shared_ptr<PlaybackQueueNotifier> queue = std::make_shared<PlaybackQueueNotifier>();
    std::shared_ptr<WatchProgressService> progress =
        std::make_shared<WatchProgressService>(preferences.store, [this](qint64 id) -> QCoro::Task<> {
            watched.append(id);
            co_return;
        });
    DesktopPlayback playback{options()};
    QTemporaryDir folder;
    QQuickView view;

    DesktopPlayback::Options options()
    {
        DesktopPlayback::Options options{timers, [](bool) { return silentPlayer(); }, [] { return false; },
                                         []() -> QCoro::Task<> { co_return; },
                                         [timers = timers]() { return timers->delay(Microseconds(0)); }};
        options.queue = queue;
        options.progress = progress;
        options.followPlayback = [this](const DownloadEntity& download) { followed.append(download.id); };
        return options;
    }

    PlaybackFixture()
    {
        const QString file = folder.filePath(QStringLiteral("Overlays.qml"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(overlaysView);
        out.close();
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setInitialProperties({{QStringLiteral("host"), QVariant::fromValue(host())}});
        view.setSource(QUrl::fromLocalFile(file));
        if (!view.errors().isEmpty())
            qWarning() << view.errors();
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning() << "the view was never exposed";
    }
    ~PlaybackFixture() { view.setSource({}); }

    FloatingVideoHost* host() const { return playback.floatingVideo(); }
    DesktopPipWindowService* window() const { return playback.pipWindow(); }
    std::shared_ptr<PipPlayer> hostPlayer() const { return host()->state() ? host()->state()->player : nullptr; }
    QQuickItem* item(const QString& name) const { return findItem(view.contentItem(), name); }
    bool miniShown() const
    {
        QQuickItem* mini = item(QStringLiteral("mini_video_player"));
        return mini && mini->isVisible();
    }

    // The floating video plays from 1 s, then moves into the window.
    bool enterPip()
    {
        if (waitTask(playback.routeToActiveOverlay(clipDownload())) != PlaybackSurfaceRouteOutcome::routed)
            return false;
        waitTask(hostPlayer()->seek(1000));
        waitTask(playback.togglePip());
        return window()->phase() == DesktopPipSessionPhase::active;
    }
};

} // namespace

class TstDesktopPlayback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(!playerClip().isEmpty(), "ffmpeg could not make the clip"); }

    void theFloatingVideoMovesIntoTheWindowAndBack()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.routeToActiveOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        QVERIFY(app.hostPlayer());
        QVERIFY(app.miniShown());
        QTRY_VERIFY(colouredPixels(app.view.grabWindow().copy(QRect(592, 346, 352, 198))) > 150);
        shoot(app.view, QStringLiteral("floating_video"));
        const std::shared_ptr<PipPlayer> before = app.hostPlayer();
        waitTask(before->seek(1000));
        // The overlay's own button starts the session.
        QMetaObject::invokeMethod(app.item(QStringLiteral("mini_video_pip")), "clicked");
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::active);
        QVERIFY(app.host()->state()->pipSessionId);
        QVERIFY(!before->playing());
        QVERIFY(!app.miniShown());
        PipChildWindow* child = app.window()->child();
        QTRY_VERIFY(child->player()->positionMs() > 1100);
        child->backToApp();
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(app.miniShown());
        const MiniVideoPlayerState restored = *app.host()->state();
        QVERIFY(restored.player != before);
        QVERIFY(!restored.pipSessionId);
        QVERIFY(restored.startPositionMs > 1100);
        // The window was playing, so the restored video plays on from there.
        QTRY_VERIFY(restored.player->playing());
        QVERIFY(qAbs(restored.player->positionMs() - restored.startPositionMs) < 1500);
        QCOMPARE(app.host()->registeredPlayer(QStringLiteral("pip_video_7")), restored.player);
        QVERIFY(qobject_cast<MpvPlayer*>(before.get())->disposed());
    }

    void theWindowCanOpenTheFullPlayer()
    {
        PlaybackFixture app;
        QVERIFY(app.enterPip());
        app.window()->child()->openPlayer();
        QTRY_VERIFY(app.host()->fullPlayer() != nullptr);
        QVERIFY(!app.host()->state());
        QCOMPARE(app.host()->surface()->first, PlaybackSurfaceKind::expanded);
        QTRY_VERIFY(app.item(QStringLiteral("video_player_screen")));
        QTRY_VERIFY(app.host()->fullPlayer()->playing());
        QTRY_VERIFY(colouredPixels(shoot(app.view, QStringLiteral("full_player"))) > 300);
        QMetaObject::invokeMethod(app.item(QStringLiteral("full_video_close")), "clicked");
        QTRY_VERIFY(!app.item(QStringLiteral("video_player_screen")));
        QVERIFY(!app.host()->fullPlayer());
    }

    void closingTheWindowEndsPlayback()
    {
        PlaybackFixture app;
        QVERIFY(app.enterPip());
        const std::shared_ptr<PipPlayer> host = app.hostPlayer();
        app.window()->child()->close();
        QTRY_VERIFY(!app.host()->state());
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        QVERIFY(!app.miniShown());
        QVERIFY(!app.host()->registeredPlayer(QStringLiteral("pip_video_7")));
        QVERIFY(qobject_cast<MpvPlayer*>(host.get())->disposed());
    }

    void theShortcutEndsARunningSession()
    {
        PlaybackFixture app;
        QVERIFY(app.enterPip());
        const QString session = *app.host()->state()->pipSessionId;
        waitTask(app.playback.togglePip());
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(app.miniShown());
        QVERIFY(!app.host()->state()->pipSessionId);
        // Another toggle starts a new session.
        waitTask(app.playback.togglePip());
        QCOMPARE(app.window()->phase(), DesktopPipSessionPhase::active);
        QVERIFY(*app.host()->state()->pipSessionId != session);
        waitTask(app.playback.endPipSession());
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
    }

    void quittingPutsTheWindowsPositionIntoTheHostPlayer()
    {
        PlaybackFixture app;
        QVERIFY(app.enterPip());
        PipChildWindow* child = app.window()->child();
        QTRY_VERIFY(child->player()->positionMs() > 1300);
        const std::shared_ptr<PipPlayer> host = app.hostPlayer();
        waitTask(app.playback.closePipForQuit());
        QCOMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        QVERIFY(host->positionMs() > 1300);
        QVERIFY(!host->playing());
        QCOMPARE(host->volume(), 100.0);
        // The next start resumes there.
        const std::optional<qint64> resume = app.progress->resumePositionMs(7);
        QVERIFY(resume && *resume > 1300);
    }

    // A played row opens the floating video where it was left; the download
    // already shown is left playing; what the floating video cannot show is
    // left to the caller, and a file that cannot open keeps what plays.
    void aRowOpensTheFloatingVideoWhereItWasLeft()
    {
        PlaybackFixture app;
        waitTask(app.progress->savePosition(7, 2500, 6000));
        QCOMPARE(waitTask(app.playback.routeToActiveOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        QVERIFY(app.miniShown());
        const std::shared_ptr<PipPlayer> first = app.hostPlayer();
        QCOMPARE(app.host()->state()->startPositionMs, 2500);
        QVERIFY(first->positionMs() >= 2000);
        QTRY_VERIFY(first->playing());
        QCOMPARE(app.followed, QList<qint64>{7});
        QCOMPARE(waitTask(app.playback.routeToActiveOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        QCOMPARE(app.hostPlayer(), first);

        DownloadEntity audio = clipDownload(8);
        audio.filename = QStringLiteral("song.mp3");
        DownloadEntity outside = clipDownload(9);
        outside.filename = QStringLiteral("../clip.mkv");
        DownloadEntity running = clipDownload(10);
        running.status = DownloadStatus::downloading;
        for (const DownloadEntity& row : {audio, outside, running})
            QCOMPARE(waitTask(app.playback.routeToActiveOverlay(row)), PlaybackSurfaceRouteOutcome::unavailable);
        DownloadEntity missing = clipDownload(11);
        missing.filename = QStringLiteral("gone.mkv");
        QCOMPARE(waitTask(app.playback.routeToActiveOverlay(missing)), PlaybackSurfaceRouteOutcome::failed);
        QCOMPARE(app.hostPlayer(), first);
        QCOMPARE(app.host()->state()->download.id, 7);
    }

    // The end of an item marks it watched and plays the next one; the end of
    // the last one leaves the floating video where it is.
    void theQueueMovesOnWhenAnItemEnds()
    {
        PlaybackFixture app;
        app.queue->setQueue({clipDownload(7), clipDownload(8)});
        QCOMPARE(waitTask(app.playback.routeToActiveOverlay(clipDownload(7))), PlaybackSurfaceRouteOutcome::routed);
        const std::shared_ptr<PipPlayer> first = app.hostPlayer();
        waitTask(first->seek(5500));
        QTRY_COMPARE(app.host()->state()->download.id, qint64(8));
        QCOMPARE(app.queue->currentIndex(), 1);
        QCOMPARE(app.watched, QList<qint64>{7});
        QCOMPARE(app.followed, (QList<qint64>{7, 8}));
        // The replaced player goes once the next one has been drawn.
        QTRY_VERIFY(qobject_cast<MpvPlayer*>(first.get())->disposed());
        QVERIFY(!app.host()->registeredPlayer(QStringLiteral("pip_video_7")));
        QTRY_VERIFY(app.hostPlayer()->playing());
        waitTask(app.hostPlayer()->seek(5500));
        QTRY_COMPARE(app.watched, (QList<qint64>{7, 8}));
        QCOMPARE(app.host()->state()->download.id, qint64(8));
        QCOMPARE(app.queue->currentIndex(), 1);
    }

    // Closing the floating video stores where it stood, then lets go of the
    // player once the overlay is gone.
    void closingTheFloatingVideoKeepsItsResumePoint()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.routeToActiveOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        const std::shared_ptr<PipPlayer> player = app.hostPlayer();
        waitTask(player->seek(3000));
        QMetaObject::invokeMethod(app.item(QStringLiteral("mini_video_close")), "clicked");
        QTRY_VERIFY(!app.host()->state());
        QTRY_VERIFY(qobject_cast<MpvPlayer*>(player.get())->disposed());
        QVERIFY(!app.miniShown());
        QVERIFY(!app.host()->surface());
        const std::optional<qint64> resume = app.progress->resumePositionMs(7);
        QVERIFY2(resume && *resume >= 3000 && *resume < 4500, qPrintable(QString::number(resume.value_or(-1))));
        QVERIFY(app.progress->downloadIdsWithProgress().contains(7));
    }

    // While the window plays, the queue moves on inside it; back in the app
    // the floating video shows the item the window ended on.
    void theWindowPlaysTheNextQueuedItem()
    {
        PlaybackFixture app;
        app.queue->setQueue({clipDownload(7), clipDownload(8)});
        QVERIFY(app.enterPip());
        PipChildWindow* child = app.window()->child();
        waitTask(child->player()->seek(5500));
        QTRY_COMPARE(app.host()->state()->mediaKey, QStringLiteral("8"));
        QVERIFY(app.host()->state()->pipSessionId);
        QCOMPARE(app.window()->child(), child);
        QCOMPARE(app.watched, QList<qint64>{7});
        QTRY_VERIFY(child->player()->playing());
        QVERIFY(child->player()->positionMs() < 5000);
        child->backToApp();
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(app.miniShown());
        QCOMPARE(app.host()->state()->download.id, qint64(8));
        QVERIFY(app.host()->registeredPlayer(QStringLiteral("pip_video_8")));
        QVERIFY(!app.host()->registeredPlayer(QStringLiteral("pip_video_7")));
    }

    // Before the system sleeps: the window closes into the host, the floating
    // video closes with its resume point, and nothing plays on.
    void suspendQuietsEveryVideoSurface()
    {
        PlaybackFixture app;
        QVERIFY(app.enterPip());
        PipChildWindow* child = app.window()->child();
        QTRY_VERIFY(child->player()->positionMs() > 1300);
        const std::shared_ptr<PipPlayer> host = app.hostPlayer();
        waitTask(app.playback.quiesceVideoSurfaces());
        QCOMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        QVERIFY(!app.host()->state());
        QVERIFY(qobject_cast<MpvPlayer*>(host.get())->disposed());
        const std::optional<qint64> resume = app.progress->resumePositionMs(7);
        QVERIFY(resume && *resume > 1300);
    }
};

KORVEL_TEST_CLASS(TstDesktopPlayback);
#include "tst_desktop_playback.moc"
