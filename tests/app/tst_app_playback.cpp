/*
 * Starts the whole application on a temporary folder and follows one video from its list row into
 * the floating player, then into the picture-in-picture window and back. The shell's toggle drives
 * the moves, and the service's phase tells when a move is done, so each toggle is followed by a
 * wait for that phase. At the end, closing for quit takes the place of the toggle and has to hand
 * the position back to the main window's player.
 */
#include "app/app_entry_gate.h"
#include "app/startup_sequence.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/player/data/mpv_player.h"
#include "features/player/presentation/desktop_pip_window_service.h"
#include "features/player/presentation/desktop_playback.h"
#include "features/player/presentation/floating_video_host.h"
#include "features/player/presentation/pip_child_window.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "app_fixture.h"
#include "features/download_list/presentation/download_list_controller.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/home/presentation/home_screen_state.h"
#include "support/task_wait.h"
#include "support/video_pixels.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;


// The floating video and the picture-in-picture window in the running
// application: the shortcut moves the video into the window and back, and
// quitting takes the window's position back into the main window's player.
class AppPlaybackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theShortcutMovesTheVideoIntoTheWindowAndBack()
    {
        // Both folders are declared before the application, so they are removed only after it has
        // been destroyed.
        QTemporaryDir dir;
        QTemporaryDir media;
        QVERIFY2(!makeClip(media.path()).isEmpty(), "ffmpeg could not make the test clip");
        StartupSequence startup(quietAppOptions(dir));
        QCoro::waitFor(startup.run());
        QVERIFY(!startup.bridgeFailure());
        QTRY_COMPARE_WITH_TIMEOUT(startup.entryGate()->screen(), AppEntryGate::Screen::Shell, 30000);
        auto* window = qobject_cast<QQuickWindow*>(startup.engine()->rootObjects().value(0));
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // A finished download's row, tapped in the list, opens the floating video.
        NewDownload row;
        // The row is stored as completed, with its file name and folder set, so it stands for a
        // local clip and not for a transfer still to run.
        row.url = QStringLiteral("http://127.0.0.1:9/clip.mp4");
        row.filename = QStringLiteral("clip.mp4");
        row.savePath = media.path();
        row.platform = QStringLiteral("generic");
        row.downloadMethod = QStringLiteral("ytdlp");
        row.title = QStringLiteral("Colour bars");
        row.initialStatus = DownloadStatus::completed;
        const Result<DownloadEntity> created =
            waitTask(startup.container()->read(downloadRepositoryProvider).createDownload(row));
        QVERIFY(created.isSuccess());
        DownloadListController* list = startup.home()->list();
        // The new record reaches the list's model on its own time; a tap on index 0 before that
        // would have no row to open.
        QTRY_COMPARE(list->model()->rowCount(), 1);
        list->tap(0, startup.home()->view());
        DesktopPlayback* playback = startup.playback();
        QVERIFY(playback);
        QQuickItem* mini = nullptr;
        // The lookup repeats on each try, since the item may not exist yet; a null result stops
        // the && before isVisible() is called.
        QTRY_VERIFY((mini = findItem(window, QStringLiteral("mini_video_player"))) && mini->isVisible());
        QCOMPARE(playback->floatingVideo()->state()->download.id, created.dataOrThrow().id);
        // The picture is drawn, not just the black before the first frame.
        QTRY_VERIFY(colouredPixels(window->grabWindow(), mini->mapRectToScene(mini->boundingRect()).toRect()) > 100);
        shot(window, QStringLiteral("floating_video"));

        AppScaffoldState* shell = startup.shell();
        shell->togglePip();
        DesktopPipWindowService* pip = playback->pipWindow();
        // The window comes up asynchronously, so its child is read only after the active phase is
        // reached.
        QTRY_COMPARE(pip->phase(), DesktopPipSessionPhase::active);
        QVERIFY(!mini->isVisible());
        QQuickWindow* pipWindow = pip->child()->window();
        QVERIFY(pipWindow && pipWindow->isVisible());
        // This grab is of the other window, so the rectangle starts at that window's own origin
        // and not at the mini player's place in the main scene.
        QTRY_VERIFY(colouredPixels(pipWindow->grabWindow(), QRect(QPoint(), pipWindow->size())) > 100);
        shot(pipWindow, QStringLiteral("pip_window"));
        shot(window, QStringLiteral("main_during_pip"));

        // The same shortcut hands playback back into the floating video.
        shell->togglePip();
        QTRY_COMPARE(pip->phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(mini->isVisible());
        QVERIFY(!playback->floatingVideo()->state()->pipSessionId);

        // Once more into the window; the quit flush's step takes its last
        // position back into the floating video's player, paused.
        shell->togglePip();
        QTRY_COMPARE(pip->phase(), DesktopPipSessionPhase::active);
        // The child is asked for again, as pipWindow was taken during the earlier session. Waiting
        // until playback is past 500 ms gives the hand-back a position clearly apart from the
        // start.
        QTRY_VERIFY(pip->child()->player()->positionMs() > 500);
        // Returns once the whole hand-back is done, so the checks after it read the result
        // directly, without retries.
        waitTask(playback->closePipForQuit());
        QCOMPARE(pip->phase(), DesktopPipSessionPhase::idle);
        const std::shared_ptr<PipPlayer> host = playback->floatingVideo()->state()->player;
        QVERIFY(host->positionMs() > 500);
        QVERIFY(!host->playing());
    }
};

KORVEL_TEST_CLASS(AppPlaybackTest);
#include "tst_app_playback.moc"
