#include "core/platform/timer_source.h"
#include "features/player/data/mpv_player.h"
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
// in a window like the shell's content.
struct PlaybackFixture {
    std::shared_ptr<QtTimerSource> timers = std::make_shared<QtTimerSource>();
    DesktopPlayback playback{{timers, [](bool) { return silentPlayer(); }, [] { return false; },
                              []() -> QCoro::Task<> { co_return; },
                              [timers = timers]() { return timers->delay(Microseconds(0)); }}};
    QTemporaryDir folder;
    QQuickView view;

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
        waitTask(playback.play(clipDownload()));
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
        waitTask(app.playback.play(clipDownload()));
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
    }
};

KORVEL_TEST_CLASS(TstDesktopPlayback);
#include "tst_desktop_playback.moc"
