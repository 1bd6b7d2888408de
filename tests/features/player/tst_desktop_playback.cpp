/*
 * Plays small clips and songs through the desktop playback and checks where each player, its state
 * and its resume point end up. A test usually builds its own PlaybackFixture, opens a download
 * with playOnOverlay, then acts through QML item signals, the child window or the playback's
 * calls, and reads the outcome from the host, the player registry, the shared cells and the stored
 * progress. waitTask finishes a task before the next step, while the QTRY checks keep the event
 * loop turning until QML, mpv or a store catches up. Plain functions such as the skip target and
 * the card width are checked from data rows without a player.
 */
#include "core/platform/timer_source.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/player/data/mini_player_position_service.h"
#include "features/player/data/mpv_player.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/player/presentation/desktop_pip_window_service.h"
#include "features/player/presentation/desktop_playback.h"
#include "features/player/presentation/floating_video_host.h"
#include "features/player/presentation/mini_player_rules.h"
#include "features/player/presentation/pip_child_window.h"
#include "features/shell/shell_translations.h"
#include "playback_fixture.h"
#include "support/manual_clock.h"
#include "player_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace korvel;
using namespace korvel::test;

// QtTest calls the private slots as tests, and a slot ending in _data fills the rows for the slot
// of the same name. Playback state lives in locals, so the tests do not depend on each other's
// order. Q_OBJECT stands in a .cpp here, which is why the moc include at the end has to stay.
class TstDesktopPlayback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. When it fails, QtTest runs none of them, so missing media
    // shows up as one clear message instead of a timeout in each playback test.
    void initTestCase()
    {
        // An empty string means the media is ready; other text is the reason it is not, and
        // becomes the failure message.
        const QString failure = preparePlaybackMedia();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A part left out fails where the playback is put together, naming it,
    // instead of a button that does nothing later.
    void thePlaybackNeedsEveryPart_data()
    {
        // The string does three jobs: it names the row, picks the entry in the leaveOut map and
        // has to occur in the exception's text. A new required part needs the same spelling in all
        // three places.
        QTest::addColumn<QString>("missing");
        for (const char* part :
             {"TimerSource", "PlayerFactory", "PlayerSettings", "PlayerHostWindow", "PlaybackFollower",
              "PlaybackQueueNotifier", "WatchProgressService", "MiniPlayerPositionService", "PlayerManager",
              "PlaybackSurfaceSessionNotifier", "floating video state", "audio mini player state",
              "DisplaySleepInhibitor", "VideoScreenshotter", "PlayerFfmpegTools", "VideoTrimmer", "fullscreen state",
              "DesktopFiles", "PlayerPrefsService", "PreferenceStore", "SubtitleFilePicker", "SubtitleSearchSheets",
              "QuickEditConfigStore", "QuickEditQueue"})
            QTest::newRow(part) << QString::fromLatin1(part);
    }
    void thePlaybackNeedsEveryPart()
    {
        QFETCH(QString, missing);
        PlaybackParts parts(std::chrono::seconds(5), nullptr);
        // The lambdas below capture this local by reference and each resets one pointer in it.
        // Building once with the untouched options first ties a later throw to the part taken
        // away.
        DesktopPlayback::Options options = parts.options();
        // Every part given, the playback is made.
        QVERIFY(std::make_unique<DesktopPlayback>(options));
        // One entry for each data row. The last six sit in the nested videoSubtitles and quickEdit
        // groups, so the constructor has to look into those as well as at its direct members.
        const std::map<QString, std::function<void()>> leaveOut{
            {"TimerSource", [&] { options.timers.reset(); }},
            {"PlayerFactory", [&] { options.players.reset(); }},
            {"PlayerSettings", [&] { options.settings.reset(); }},
            {"PlayerHostWindow", [&] { options.window.reset(); }},
            {"PlaybackFollower", [&] { options.follower.reset(); }},
            {"PlaybackQueueNotifier", [&] { options.queue.reset(); }},
            {"WatchProgressService", [&] { options.progress.reset(); }},
            {"MiniPlayerPositionService", [&] { options.positions.reset(); }},
            {"PlayerManager", [&] { options.registry.reset(); }},
            {"PlaybackSurfaceSessionNotifier", [&] { options.session.reset(); }},
            {"floating video state", [&] { options.videoState.reset(); }},
            {"audio mini player state", [&] { options.audioState.reset(); }},
            {"DisplaySleepInhibitor", [&] { options.displaySleep.reset(); }},
            {"VideoScreenshotter", [&] { options.playerScreenshots.reset(); }},
            {"PlayerFfmpegTools", [&] { options.playerFfmpeg.reset(); }},
            {"VideoTrimmer", [&] { options.playerTrim.reset(); }},
            {"fullscreen state", [&] { options.fullscreen.reset(); }},
            {"DesktopFiles", [&] { options.desktop.reset(); }},
            {"PlayerPrefsService", [&] { options.videoSubtitles.prefs.reset(); }},
            {"PreferenceStore", [&] { options.videoSubtitles.preferences.reset(); }},
            {"SubtitleFilePicker", [&] { options.videoSubtitles.picker.reset(); }},
            {"SubtitleSearchSheets", [&] { options.videoSubtitles.search.reset(); }},
            {"QuickEditConfigStore", [&] { options.quickEdit.config.reset(); }},
            {"QuickEditQueue", [&] { options.quickEdit.queue.reset(); }},
        };
        // at() throws std::out_of_range for a name without an entry. It is called outside the try
        // block, so a row that was forgotten in the map cannot count as a rejected playback.
        leaveOut.at(missing)();
        // Reaching QFAIL means the constructor accepted the incomplete options. Just
        // std::invalid_argument is caught; another exception type leaves the function and is not
        // taken for the expected refusal.
        try {
            DesktopPlayback playback(options);
            QFAIL("the playback was made");
        } catch (const std::invalid_argument& error) {
            // The type of the exception is not enough: the text has to name the part of this row,
            // and the whole text is printed when it does not.
            QVERIFY2(QString::fromUtf8(error.what()).contains(missing), error.what());
        }
    }

    // The card's expand button: the full-window player takes the same
    // player over, still playing, and the card goes.
    void theFloatingVideoExpandsIntoTheFullPlayer()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        QTRY_VERIFY(app.miniShown());
        // Holding the shared pointer keeps this player alive through the change of surface, so an
        // equal address later proves it is the same object and not a new one in reused memory.
        const std::shared_ptr<PipPlayer> player = app.hostPlayer();
        QTRY_VERIFY(player->playing());
        // Raises the button's clicked signal directly, so the test does not depend on where the
        // button is drawn or whether an animation still covers it.
        QMetaObject::invokeMethod(app.item(QStringLiteral("mini_video_expand")), "clicked");
        QTRY_VERIFY(app.host()->videoScreen());
        // The cast brings the screen's pointer to the same type as the kept one before the
        // addresses are compared.
        QCOMPARE(static_cast<PipPlayer*>(app.host()->videoScreen()->player()), player.get());
        QVERIFY(!app.host()->state());
        QTRY_VERIFY(app.host()->videoScreen()->playing());
    }

    // Follows one video through a whole round trip: host player, child window, then a new host
    // player that starts at the window's position.
    void theFloatingVideoMovesIntoTheWindowAndBack()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        QVERIFY(app.hostPlayer());
        QVERIFY(app.miniShown());
        // The rectangle is where the card rests: 400 x 225 with its right edge at 540 + 400 = 940
        // and its bottom at 355 + 225 = 580, 20 px from the edges of a 960 x 600 view. Counting
        // coloured pixels there shows that a picture is drawn, not just an empty card.
        QTRY_VERIFY(colouredPixels(app.view.grabWindow().copy(QRect(540, 355, 400, 225))) > 150);
        shoot(app.view, QStringLiteral("floating_video"));
        // Kept because the host state will hold another player after the return, and the old one
        // still has to be found disposed at the end.
        const std::shared_ptr<PipPlayer> before = app.hostPlayer();
        waitTask(before->seek(1000));
        // The overlay's own button starts the session.
        QMetaObject::invokeMethod(app.item(QStringLiteral("mini_video_pip")), "clicked");
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::active);
        QVERIFY(app.host()->state()->pipSessionId);
        // The host's player must be quiet while the window plays, or the same sound would be heard
        // twice.
        QVERIFY(!before->playing());
        QVERIFY(!app.miniShown());
        PipChildWindow* child = app.window()->child();
        // The seek went to 1000 ms, so passing 1100 means the window's player is running. It also
        // gives the restored start position a lower bound to be checked against.
        QTRY_VERIFY(child->player()->positionMs() > 1100);
        child->backToApp();
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(app.miniShown());
        // A copy of the state, so the checks below look at one moment even if the host changes its
        // state while QTRY turns the event loop. The player inside is shared, so its position
        // still moves on.
        const MiniVideoPlayerState restored = *app.host()->state();
        QVERIFY(restored.player != before);
        QVERIFY(!restored.pipSessionId);
        QVERIFY(restored.startPositionMs > 1100);
        // The window was playing, so the restored video plays on from there.
        QTRY_VERIFY(restored.player->playing());
        // The restored player has been running since it was opened, hence the slack: with a start
        // at 1200 ms, a position up to 2699 ms still passes.
        QVERIFY(qAbs(restored.player->positionMs() - restored.startPositionMs) < 1500);
        // The registry key is built from the download id, so it stays pip_video_7 although the
        // player behind it was replaced. It must lead to the new player, since the old one is
        // disposed.
        QCOMPARE(app.host()->registeredPlayer(QStringLiteral("pip_video_7")), restored.player);
        QVERIFY(qobject_cast<MpvPlayer*>(before.get())->disposed());
    }

    // The other way out of the window: openPlayer ends in the full player, where backToApp would
    // bring the floating card back. The host state therefore has to be empty while the surface
    // reads expanded.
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
        // A screen item and a playing player do not yet prove a picture, so the grabbed frame has
        // to hold more than 300 coloured pixels.
        QTRY_VERIFY(colouredPixels(shoot(app.view, QStringLiteral("full_player"))) > 300);
        QMetaObject::invokeMethod(app.item(QStringLiteral("video_player_close_button")), "clicked");
        // The QML screen has to leave the scene first; by then the host must have dropped its full
        // player too, which the plain check after it demands.
        QTRY_VERIFY(!app.item(QStringLiteral("video_player_screen")));
        QVERIFY(!app.host()->fullPlayer());
    }

    // Closing the window is neither of the two ways back: no floating card returns, the registry
    // entry goes and the host's player is disposed.
    void closingTheWindowEndsPlayback()
    {
        PlaybackFixture app;
        QVERIFY(app.enterPip());
        // Fetched while the session runs, because the close clears the host state and the player
        // could not be reached through it afterwards.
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
        // The id is copied out as a string, since the optional in the host state is emptied when
        // the session ends. It is needed to tell the second session from the first.
        const QString session = *app.host()->state()->pipSessionId;
        waitTask(app.playback.togglePip());
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        QTRY_VERIFY(app.miniShown());
        QVERIFY(!app.host()->state()->pipSessionId);
        // Another toggle starts a new session.
        waitTask(app.playback.togglePip());
        // Checked without polling: when the toggle's task is done, the session must already be
        // active. Ending a session is polled instead, as the window may reach idle a little later.
        QCOMPARE(app.window()->phase(), DesktopPipSessionPhase::active);
        QVERIFY(*app.host()->state()->pipSessionId != session);
        // Ends the second session before the fixture is destroyed, so no child window is left
        // running at teardown.
        waitTask(app.playback.endPipSession());
        QTRY_COMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
    }

    // On quit there may be no later turn of the event loop, so the phase, position and volume are
    // checked with plain macros right after closePipForQuit finishes.
    void quittingPutsTheWindowsPositionIntoTheHostPlayer()
    {
        PlaybackFixture app;
        QVERIFY(app.enterPip());
        PipChildWindow* child = app.window()->child();
        // The window has to pass 1300 ms first, which gives the host position and the stored
        // resume point a number they must both exceed.
        QTRY_VERIFY(child->player()->positionMs() > 1300);
        const std::shared_ptr<PipPlayer> host = app.hostPlayer();
        waitTask(app.playback.closePipForQuit());
        QCOMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        QVERIFY(host->positionMs() > 1300);
        // The host takes over the place but must not start playing, and it ends at full volume, so
        // a muted session leaves nothing behind.
        QVERIFY(!host->playing());
        QCOMPARE(host->volume(), 100.0);
        // The next start resumes there.
        const std::optional<qint64> resume = app.resumeAt(7);
        QVERIFY(resume && *resume > 1300);
    }

    // A played row opens the floating video where it was left; the download
    // already shown is left playing; what the floating video cannot show,
    // a missing file among it, is left to the caller and keeps what plays.
    void aRowOpensTheFloatingVideoWhereItWasLeft()
    {
        PlaybackFixture app;
        // Arguments are the download id, the position and the duration in milliseconds: stopped at
        // 2.5 s of a 6 s clip.
        app.progress->savePosition(7, 2500, 6000);
        QCOMPARE(waitTask(app.playback.playOnOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        QVERIFY(app.miniShown());
        const std::shared_ptr<PipPlayer> first = app.hostPlayer();
        // The state keeps the stored 2500 exactly, while the player's own position may be up to
        // 500 ms lower, as a seek need not land on the exact millisecond.
        QCOMPARE(app.host()->state()->startPositionMs, 2500);
        QVERIFY(first->positionMs() >= 2000);
        QTRY_VERIFY(first->playing());
        QCOMPARE(app.follower->followed, QList<qint64>{7});
        // The same download again: the call still reports routed, but the player must be the same
        // object, so the clip was not opened a second time.
        QCOMPARE(waitTask(app.playback.playOnOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        QCOMPARE(app.hostPlayer(), first);

        // Ids 9, 10 and 11 differ from the 7 on screen, so these rows cannot be answered by the
        // path for a download that is already shown. One has a file name that leaves the folder,
        // one is not finished yet.
        DownloadEntity outside = clipDownload(9);
        outside.filename = QStringLiteral("../clip.mkv");
        DownloadEntity running = clipDownload(10);
        running.status = DownloadStatus::downloading;
        for (const DownloadEntity& row : {outside, running})
            QCOMPARE(waitTask(app.playback.playOnOverlay(row)), PlaybackSurfaceRouteOutcome::unavailable);
        DownloadEntity missing = clipDownload(11);
        missing.filename = QStringLiteral("gone.mkv");
        QCOMPARE(waitTask(app.playback.playOnOverlay(missing)), PlaybackSurfaceRouteOutcome::unavailable);
        // A refusal must come before the current player is touched: both the player and the shown
        // download are still the first ones.
        QCOMPARE(app.hostPlayer(), first);
        QCOMPARE(app.host()->state()->download.id, 7);
    }

    // The end of an item marks it watched and plays the next one in the same
    // player; the end of the last one leaves the floating video where it is.
    void theQueueMovesOnWhenAnItemEnds()
    {
        PlaybackFixture app;
        // The queue holds 7 at index 0 and 8 at index 1. Opening 7 directly must line up with this
        // queue, or its end would not lead to 8.
        app.queue->setQueue({clipDownload(7), clipDownload(8)});
        QCOMPARE(waitTask(app.playback.playOnOverlay(clipDownload(7))), PlaybackSurfaceRouteOutcome::routed);
        const std::shared_ptr<PipPlayer> first = app.hostPlayer();
        // The clip is about 6000 ms long, so a seek to 5500 leaves roughly half a second until the
        // natural end, which is what moves the queue on.
        waitTask(first->seek(5500));
        QTRY_COMPARE(app.host()->state()->download.id, qint64(8));
        QCOMPARE(app.queue->currentIndex(), 1);
        QCOMPARE(app.watchedOnce(), QList<qint64>{7});
        QCOMPARE(app.follower->followed, (QList<qint64>{7, 8}));
        // The player is reused for the next item while its registry key follows the item:
        // pip_video_8 now leads to the same object and pip_video_7 must be gone.
        QCOMPARE(app.hostPlayer(), first);
        QCOMPARE(app.host()->registeredPlayer(QStringLiteral("pip_video_8")), first);
        QVERIFY(!app.host()->registeredPlayer(QStringLiteral("pip_video_7")));
        QTRY_VERIFY(app.hostPlayer()->playing());
        waitTask(app.hostPlayer()->seek(5500));
        // At the end of the last item the shown download does not change, so there is nothing in
        // the host state to wait for. The watched list growing to 7, 8 marks that the end was
        // handled; then id and index must still be those of the last item.
        QTRY_COMPARE(app.watchedOnce(), (QList<qint64>{7, 8}));
        QCOMPARE(app.host()->state()->download.id, qint64(8));
        QCOMPARE(app.queue->currentIndex(), 1);
    }

    // Closing the floating video stores where it stood, then lets go of the
    // player once the overlay is gone.
    void closingTheFloatingVideoKeepsItsResumePoint()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        const std::shared_ptr<PipPlayer> player = app.hostPlayer();
        waitTask(player->seek(3000));
        QMetaObject::invokeMethod(app.item(QStringLiteral("mini_video_close")), "clicked");
        QTRY_VERIFY(!app.host()->state());
        // Polled apart from the state, because the player may be let go a little after the state
        // is cleared.
        QTRY_VERIFY(qobject_cast<MpvPlayer*>(player.get())->disposed());
        QVERIFY(!app.miniShown());
        QVERIFY(!app.host()->surface());
        const std::optional<qint64> resume = app.resumeAt(7);
        // The lower bound is the seek target; the upper one allows 1.5 s of playing before the
        // close took effect. A missing resume point is printed as -1.
        QVERIFY2(resume && *resume >= 3000 && *resume < 4500, qPrintable(QString::number(resume.value_or(-1))));
        QVERIFY(app.progress->downloadIdsWithProgress().contains(7));
    }

    // A playing floating player stores its resume point as it goes, so a
    // kill loses only the last moments; a paused one writes nothing more.
    void aPlayingFloatingPlayerStoresItsResumePoint_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::newRow("video") << false;
        QTest::newRow("audio") << true;
    }
    void aPlayingFloatingPlayerStoresItsResumePoint()
    {
        QFETCH(bool, audio);
        // The save interval handed to the fixture. It is measured on the manual clock, so the 200
        // ms pass when the test advances the time and not by waiting.
        constexpr std::chrono::milliseconds every(200);
        const auto time = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        PlaybackFixture app(every, time);
        const DownloadEntity download = audio ? songDownload() : clipDownload();
        QCOMPARE(waitTask(app.playback.playOnOverlay(download)), PlaybackSurfaceRouteOutcome::routed);
        const std::shared_ptr<PipPlayer> player = audio ? app.audioPlayer() : app.hostPlayer();
        QTRY_VERIFY(player->playing());
        waitTask(player->seek(3000));
        const auto tick = [&] { time->advance(every); };
        // Each poll first advances the clock by one interval and then reads the store, as one tick
        // may come before the player reports its new position. The extra parentheses keep the
        // comma inside a single macro argument. An empty optional compares as less than 3000, so
        // polling goes on until something is stored.
        QTRY_VERIFY((tick(), app.resumeAt(download.id) >= 3000));
        waitTask(player->pause());
        // The entry is deleted after the pause, so a later write would show up as a value.
        // Comparing positions would not do, since a paused player would store the same one again.
        waitTask(app.preferences.store->remove(QStringLiteral("watch_progress_%1").arg(download.id)));
        // Three intervals go by, 600 ms on the manual clock. The events are processed before the
        // check so that a write that was merely queued would have landed by then.
        for (int i = 0; i < 3; ++i)
            tick();
        QCoreApplication::processEvents();
        QCOMPARE(app.resumeAt(download.id), std::nullopt);
    }

    // The floating players keep their state in the cells every surface
    // shares: what one writes, the other surfaces draw, and the host lets go
    // of the players there when it goes.
    void theFloatingPlayersShareTheirState()
    {
        // Held by pointer so that the whole fixture can be destroyed in the middle of the test
        // while the state cells are looked at afterwards.
        auto app = std::make_unique<PlaybackFixture>();
        QCOMPARE(waitTask(app->playback.playOnOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        QVERIFY(app->videoState->state() && app->videoState->state()->player == app->hostPlayer());
        QTRY_VERIFY(app->miniShown());
        // Clears the cell from outside the host, as another surface would. The card has to vanish
        // because it draws from this cell and not from a private copy.
        app->videoState->set(std::nullopt);
        QTRY_VERIFY(!app->miniShown());
        QCOMPARE(waitTask(app->playback.playOnOverlay(songDownload())), PlaybackSurfaceRouteOutcome::routed);
        QVERIFY(app->audioState->state() && app->audioState->state()->download.id == songDownload().id);
        // These shared pointers keep the cells alive past the fixture. The host must empty them
        // when it goes, or they would keep its players alive.
        const auto videoState = app->videoState;
        const auto audioState = app->audioState;
        app.reset();
        QVERIFY(!videoState->state() && !audioState->state());
    }

    // Each file the floating players start becomes what plays now for every
    // surface, where it stands; a disposed player counts as nothing playing.
    void aRoutedFilePublishesWhatPlaysNow()
    {
        PlaybackFixture app;
        // Writes the stored JSON directly instead of going through the progress service, so the
        // test also fixes the key and the field names that are read back.
        waitTask(app.preferences.store->setString(QStringLiteral("watch_progress_7"),
                                                  QStringLiteral(R"({"positionMs":2500,"durationMs":6000,"updatedAt":0})")));
        // A speed of 2.0 is set beforehand so that the 1.0 checked below must have been published
        // by the routed file and cannot be a leftover start value.
        app.shared.speed->set(2.0);
        QCOMPARE(waitTask(app.playback.playOnOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        QCOMPARE(app.shared.currentMedia->state(), std::optional(playerClip()));
        // The clip may play between the open and this check, and a seek may land a little off: a
        // stored 2500 ms accepts 1701 to 3299.
        QVERIFY2(qAbs(app.shared.position->state().count() - 2500) < 800,
                 qPrintable(QString::number(app.shared.position->state().count())));
        QVERIFY(app.shared.duration->state().count() > 5000);
        // The shared volume runs to 1.0, while the player's own scale goes to 100.
        QCOMPARE(app.shared.volume->state(), 1.0);
        QCOMPARE(app.shared.speed->state(), 1.0);
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), PlaybackSurfaceRouteOutcome::routed);
        QCOMPARE(app.shared.currentMedia->state(), std::optional(playerSong()));

        // The player is given a file and volume 40 before it is disposed. The defaults read after
        // copyFrom (zero times, volume and speed 1.0) then show that its last values were not
        // copied.
        auto gone = silentPlayer();
        waitTask(gone->open(playerClip()));
        waitTask(gone->setVolume(40));
        gone->dispose();
        app.shared.copyFrom(*gone, playerClip());
        QCOMPARE(app.shared.position->state().count(), 0);
        QCOMPARE(app.shared.duration->state().count(), 0);
        QCOMPARE(app.shared.volume->state(), 1.0);
        QCOMPARE(app.shared.speed->state(), 1.0);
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
        // The media key is the download id as text. It is the sign that the window moved on to the
        // second item while the floating card stays away.
        QTRY_COMPARE(app.host()->state()->mediaKey, QStringLiteral("8"));
        // The advance happens inside the running session: the session id is still set and the
        // child is the same window object, not a new one.
        QVERIFY(app.host()->state()->pipSessionId);
        QCOMPARE(app.window()->child(), child);
        QCOMPARE(app.watchedOnce(), QList<qint64>{7});
        QTRY_VERIFY(child->player()->playing());
        // The first item was at 5500 ms or more when it ended, so a position below 5000 shows that
        // the second one did not take over the old place.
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
        // Two steps behind one call: the window's position goes into the host first, and then the
        // floating video closes and stores it. In the other order the stored point would miss what
        // the window had played.
        waitTask(app.playback.quiesceVideoSurfaces());
        QCOMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        // Unlike closePipForQuit, which leaves the host player paused, this call leaves no
        // floating video at all and its player is disposed.
        QVERIFY(!app.host()->state());
        QVERIFY(qobject_cast<MpvPlayer*>(host.get())->disposed());
        const std::optional<qint64> resume = app.resumeAt(7);
        QVERIFY(resume && *resume > 1300);
    }

    // A song plays in the audio mini player under its own name; a video
    // opened next takes the song's player into the floating video, and the
    // song's resume point is kept.
    void aSongPlaysInTheAudioMiniPlayer()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), PlaybackSurfaceRouteOutcome::routed);
        // audioCard() is null until QML has made the card, so the pointer is tested before
        // isVisible() is called on it. The same pattern returns wherever a card is awaited.
        QTRY_VERIFY(app.audioCard() && app.audioCard()->isVisible());
        const std::shared_ptr<PipPlayer> song = app.audioPlayer();
        // Audio uses its own key prefix, mini_audio_ in place of pip_video_. The surface carries
        // the media key as the second half of its pair.
        QCOMPARE(app.host()->registeredPlayer(QStringLiteral("mini_audio_8")), song);
        QCOMPARE(app.host()->surface()->second, QStringLiteral("8"));
        QTRY_VERIFY(song->playing());
        QCOMPARE(app.follower->followed, QList<qint64>{8});
        QVERIFY(!app.miniShown());
        QTRY_VERIFY(findItem(app.audioCard(), QStringLiteral("mini_audio_default_background")));
        // Waits for the card to be fully opaque, so the picture taken next does not catch it half
        // faded in.
        QTRY_COMPARE(app.audioCard()->opacity(), 1.0);
        shoot(app.view, QStringLiteral("audio_mini_player"));

        // Puts the song at a known place before the video takes its player, so the resume point
        // read for id 8 can be checked between 3000 and 4500. It has to be stored before the
        // player opens the video, as its position belongs to the clip after that.
        waitTask(song->seek(3000));
        QCOMPARE(waitTask(app.playback.playOnOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        QVERIFY(app.miniShown());
        QVERIFY(!app.host()->audioState());
        QTRY_VERIFY(!app.audioCard());
        // One player serves both cards: the pointer is unchanged, the pip_video_7 key leads to it
        // and the old audio key is released.
        QCOMPARE(app.hostPlayer(), song);
        QCOMPARE(app.host()->registeredPlayer(QStringLiteral("pip_video_7")), song);
        QVERIFY(!app.host()->registeredPlayer(QStringLiteral("mini_audio_8")));
        QTRY_VERIFY(song->playing());
        const std::optional<qint64> resume = app.resumeAt(8);
        QVERIFY2(resume && *resume >= 3000 && *resume < 4500, qPrintable(QString::number(resume.value_or(-1))));

        // And a song opened over the floating video takes its place the same way.
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload(9))), PlaybackSurfaceRouteOutcome::routed);
        QVERIFY(!app.host()->state());
        QTRY_VERIFY(app.audioCard() && app.audioCard()->isVisible());
        QCOMPARE(app.host()->audioState()->download.id, qint64(9));
        QCOMPARE(app.audioPlayer(), song);
        // After two changes, song to video to song, the shared player must still be usable;
        // disposing it along with the card it left would break the card that took it over.
        QVERIFY(!qobject_cast<MpvPlayer*>(song.get())->disposed());
    }

    // The card shows the song's artwork; without one, or when it cannot be
    // read and the download's own thumbnail cannot either, the music note.
    void theCardShowsTheArtworkOrTheMusicNote_data()
    {
        // artwork says whether the song names a cover path, readable whether a file is written
        // there. The unreadable row names a path at which nothing was saved.
        QTest::addColumn<bool>("artwork");
        QTest::addColumn<bool>("readable");
        QTest::newRow("none") << false << false;
        QTest::newRow("unreadable") << true << false;
        QTest::newRow("readable") << true << true;
    }

    void theCardShowsTheArtworkOrTheMusicNote()
    {
        QFETCH(bool, artwork);
        QFETCH(bool, readable);
        PlaybackFixture app;
        DownloadEntity song = songDownload();
        const QString cover = app.folder.filePath(QStringLiteral("cover.png"));
        if (readable) {
            QImage image(64, 64, QImage::Format_RGB32);
            // A strong red, so that the cover counts as coloured pixels when the card is grabbed.
            image.fill(QColor(200, 30, 30));
            QVERIFY(image.save(cover));
        }
        if (artwork) {
            song.localThumbnailPath = cover;
            // A thumbnail path that does not exist, so the fallback fails too and the unreadable
            // row really ends at the note.
            song.thumbnail = QStringLiteral("/no/such/thumbnail.jpg");
        }
        QCOMPARE(waitTask(app.playback.playOnOverlay(song)), PlaybackSurfaceRouteOutcome::routed);
        QTRY_VERIFY(app.audioCard());
        QQuickItem* card = app.audioCard();
        // While the card is scaled as it appears, its corner in the scene differs from its
        // position. Once both agree, the rectangle cut from the grabbed window matches what is
        // drawn.
        QTRY_COMPARE(card->mapToScene(QPointF(0, 0)), card->position());
        if (readable) {
            // Cuts a strip out of the card, 60 px off the top and 120 off the bottom: a card 240
            // high leaves 240 - 60 - 120 = 60 rows to look for the cover in.
            QTRY_VERIFY(colouredPixels(app.view.grabWindow().copy(card->boundingRect().translated(card->position()).toRect()
                                                                       .adjusted(0, 60, 0, -120))) > 200);
            QVERIFY(!findItem(card, QStringLiteral("mini_audio_default_background")));
        } else {
            QTRY_VERIFY(findItem(card, QStringLiteral("mini_audio_default_background")));
        }
    }

    // Opening the song already playing only plays on; the queue's restart
    // starts it over.
    void theSameSongPlaysOnOrStartsOver()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), PlaybackSurfaceRouteOutcome::routed);
        const std::shared_ptr<PipPlayer> song = app.audioPlayer();
        waitTask(song->seek(3000));
        // Paused on purpose: playing after the second open can then only come from that call. The
        // position must stay near 3000, with 100 ms allowed for the seek.
        waitTask(song->pause());
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), PlaybackSurfaceRouteOutcome::routed);
        QCOMPARE(app.audioPlayer(), song);
        QVERIFY(song->playing());
        QVERIFY(song->positionMs() >= 2900);
        // The true argument asks for a restart. The player object stays the same, but its position
        // drops from about 3000 to below 1500.
        QCOMPARE(waitTask(app.playback.routeToActiveOverlay(songDownload(), true)), PlaybackSurfaceRouteOutcome::routed);
        QCOMPARE(app.audioPlayer(), song);
        QVERIFY(song->positionMs() < 1500);
    }

    // Close keeps where the song stood, frees the surface and lets the player go.
    void closingTheAudioMiniPlayerKeepsItsResumePoint()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), PlaybackSurfaceRouteOutcome::routed);
        QTRY_VERIFY(app.audioCard());
        const std::shared_ptr<PipPlayer> song = app.audioPlayer();
        // A seek to 2000 with 1.5 s of slack gives the range 2000 to 3500 for the stored point.
        waitTask(song->seek(2000));
        QMetaObject::invokeMethod(findItem(app.audioCard(), QStringLiteral("mini_audio_close")), "clicked");
        QTRY_VERIFY(!app.host()->audioState());
        QTRY_VERIFY(qobject_cast<MpvPlayer*>(song.get())->disposed());
        QVERIFY(!app.audioCard());
        QVERIFY(!app.host()->surface());
        const std::optional<qint64> resume = app.resumeAt(8);
        QVERIFY2(resume && *resume >= 2000 && *resume < 3500, qPrintable(QString::number(resume.value_or(-1))));
    }

    // The end of a song marks it heard and plays the next one in the mini
    // player, in the same player.
    void theQueueMovesFromSongToSong()
    {
        PlaybackFixture app;
        app.queue->setQueue({songDownload(8), songDownload(9)});
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload(8))), PlaybackSurfaceRouteOutcome::routed);
        const std::shared_ptr<PipPlayer> first = app.audioPlayer();
        // As with the videos, about half a second remains after this seek. The queue index, the
        // watched list and the registry key are then checked for the audio side.
        waitTask(first->seek(5500));
        QTRY_COMPARE(app.host()->audioState()->download.id, qint64(9));
        QCOMPARE(app.queue->currentIndex(), 1);
        QCOMPARE(app.watchedOnce(), QList<qint64>{8});
        QCOMPARE(app.audioPlayer(), first);
        QTRY_VERIFY(app.audioPlayer()->playing());
        QCOMPARE(app.host()->registeredPlayer(QStringLiteral("mini_audio_9")), first);
        QVERIFY(!app.host()->registeredPlayer(QStringLiteral("mini_audio_8")));
    }

    // A song opened while the window plays a video: the window hands its
    // video back first, then the song takes the floating video's place.
    void aSongEndsThePictureInPictureSession()
    {
        PlaybackFixture app;
        QVERIFY(app.enterPip());
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), PlaybackSurfaceRouteOutcome::routed);
        // Checked at once: when playOnOverlay is done, the session must be over and the video
        // state cleared. Card, sound and the old registry key may take a little longer and are
        // polled.
        QCOMPARE(app.window()->phase(), DesktopPipSessionPhase::idle);
        QVERIFY(!app.host()->state());
        QTRY_VERIFY(app.audioCard() && app.audioCard()->isVisible());
        QTRY_VERIFY(app.audioPlayer()->playing());
        QTRY_VERIFY(!app.host()->registeredPlayer(QStringLiteral("pip_video_7")));
    }

    // The timeline and the skips: back 10 s from 0:04 lands at the start,
    // forward 10 s at the end; the slider seeks where it is moved.
    void theMiniPlayerSeeksAndSkips()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), PlaybackSurfaceRouteOutcome::routed);
        const std::shared_ptr<PipPlayer> song = app.audioPlayer();
        // Paused, so the position changes through the skips and the slider alone and can be held
        // to within 100 ms.
        waitTask(song->pause());
        QTRY_VERIFY(app.audioCard());
        QQuickItem* timeline = findItem(app.audioCard(), QStringLiteral("mini_audio_timeline"));
        QTRY_VERIFY(timeline->isEnabled());
        QTRY_COMPARE(findItem(app.audioCard(), QStringLiteral("mini_audio_total"))->property("text").toString(),
                     QStringLiteral("6s"));
        waitTask(song->seek(4000));
        // 4000 - 10000 gives -6000, which is held at 0. The forward skip then aims at 10000 and
        // stops at the song's end near 6000.
        QMetaObject::invokeMethod(findItem(app.audioCard(), QStringLiteral("mini_audio_rewind")), "clicked");
        QTRY_VERIFY(app.audioPosition() < 100);
        QMetaObject::invokeMethod(findItem(app.audioCard(), QStringLiteral("mini_audio_forward")), "clicked");
        QTRY_VERIFY(app.audioPosition() > 5900);
        // 0.6 of the clip lands mid-second, so the shown whole second does not
        // depend on where in a few milliseconds around it the seek settles.
        timeline->setProperty("value", 0.6);
        // Setting the value from code does not count as a user's move, so the moved signal is
        // raised by hand; 0.6 of 6000 ms asks for 3600, shown as 3s.
        QMetaObject::invokeMethod(timeline, "moved");
        QTRY_VERIFY(qAbs(app.audioPosition() - 3600) < 100);
        QTRY_COMPARE(findItem(app.audioCard(), QStringLiteral("mini_audio_elapsed"))->property("text").toString(),
                     QStringLiteral("3s"));
        QMetaObject::invokeMethod(findItem(app.audioCard(), QStringLiteral("mini_audio_play_pause")), "clicked");
        QTRY_VERIFY(song->playing());
    }

    void theSkipStaysInsideTheSong_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("target");
        // 4000 - 10000 = -6000 is raised to 0, while 60000 - 10000 = 50000 is already inside the
        // song and stays as it is.
        QTest::newRow("back from 0:04") << qint64(4000) << qint64(-10000) << qint64(240000) << qint64(0);
        QTest::newRow("back from 1:00") << qint64(60000) << qint64(-10000) << qint64(240000) << qint64(50000);
        // 235000 + 10000 = 245000 is cut to the duration of 240000. With a duration of 0 the
        // length counts as unknown, so the next row keeps 245000; taking 0 as the upper limit
        // would throw the listener back to the start.
        QTest::newRow("forward from 3:55 of 4:00") << qint64(235000) << qint64(10000) << qint64(240000) << qint64(240000);
        QTest::newRow("forward, length unknown") << qint64(235000) << qint64(10000) << qint64(0) << qint64(245000);
    }

    void theSkipStaysInsideTheSong()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, step);
        QFETCH(qint64, duration);
        QFETCH(qint64, target);
        QCOMPARE(miniPlayerSkipTargetMs(position, step, duration), target);
    }

    // 400 x 240 in a wide window, narrower with the window, never below 280;
    // the card keeps 20 px from the edges wherever it was dragged.
    void theCardFollowsTheWindowsWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<QSizeF>("size");
        // The width is the window's less 40, held between 280 and 400: 1280 gives 400, 390 gives
        // 350, and 300 would give 260 and is raised to 280. The two narrower cards are also 220
        // high instead of 240.
        QTest::newRow("1280") << 1280 << QSizeF(400, 240);
        QTest::newRow("390") << 390 << QSizeF(350, 220);
        QTest::newRow("300") << 300 << QSizeF(280, 220);
    }

    void theCardFollowsTheWindowsWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(QSizeF, size);
        PlaybackFixture app;
        // Lets the root item follow the view; otherwise the resize would change the window and
        // leave the scene the card is placed in at its old size.
        app.view.setResizeMode(QQuickView::SizeRootObjectToView);
        app.view.resize(windowWidth, 600);
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), PlaybackSurfaceRouteOutcome::routed);
        QTRY_VERIFY(app.audioCard());
        QQuickItem* card = app.audioCard();
        QTRY_COMPARE(card->size(), size);
        // The card rests at the bottom right: at 1280 its x is 860 and its right edge 1260; its
        // bottom is at 600 - 20 = 580 for each width.
        QCOMPARE(card->x() + card->width(), qreal(windowWidth - 20));
        QCOMPARE(card->y() + card->height(), 580.0);
        // Dragged far up and left once it has grown into place, it stops 20 px
        // from those edges.
        QTRY_COMPARE(card->mapToScene(QPointF(0, 0)), card->position());
        const QPoint grab(int(card->x()) + 150, int(card->y()) + 60);
        const QPoint far = grab - QPoint(2000, 2000);
        QTest::mousePress(&app.view, Qt::LeftButton, {}, grab);
        QVERIFY(card->property("dragging").toBool());
        // The event is built by hand so that it carries the left button as held down; a move
        // without it would be a hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, far, app.view.mapToGlobal(far), Qt::NoButton, Qt::LeftButton, {});
        QGuiApplication::sendEvent(&app.view, &move);
        QTest::mouseRelease(&app.view, Qt::LeftButton, {}, far);
        // At 1280 the limits are 860 and 20, so the card stops at x 20. At 300 the right-hand
        // limit is 300 - 280 - 20 = 0, which is smaller and wins: the narrow window has no room
        // for both margins.
        const QPointF dropped(std::min(windowWidth - size.width() - 20, 20.0), 20.0);
        QTRY_COMPARE(card->position(), dropped);
        // The place is kept: the next card comes back there, kept inside the
        // window as a full-size card would be.
        QTRY_VERIFY(app.positions->loadPosition());
        // Kept places are distances from the right and bottom edges, clamped for a 400 x 240 card.
        // In the 390 row the card is 220 high and dropped at y 20, so 360 from the bottom; the
        // limit is 600 - 240 - 20 = 340, and the next card comes back at y 40.
        const QPointF kept = MiniPlayerPositionService::clampPosition(*app.positions->loadPosition(), QSizeF(windowWidth, 600));
        QMetaObject::invokeMethod(findItem(app.audioCard(), QStringLiteral("mini_audio_close")), "clicked");
        QTRY_VERIFY(!app.audioCard());
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload(9))), PlaybackSurfaceRouteOutcome::routed);
        QTRY_VERIFY(app.audioCard());
        QCOMPARE(app.audioCard()->position(), QPointF(windowWidth - size.width() - kept.x(), 600 - size.height() - kept.y()));
    }

    // A kept place outside a smaller window comes back 20 px from its edges;
    // a kept value of another type counts as none.
    void aKeptPlaceStaysInsideTheWindow()
    {
        MemoryStore preferences = makeMemoryStore();
        MiniPlayerPositionService positions(preferences.store);
        QVERIFY(!positions.loadPosition());
        waitTask(positions.savePosition(QPointF(900, 700)));
        // Loading gives back exactly what was saved; the fit to the window is a separate step, so
        // a place kept in a large window is not lost when a smaller one opens.
        QCOMPARE(*positions.loadPosition(), QPointF(900, 700));
        // 800 - 400 - 20 = 380 and 600 - 240 - 20 = 340. In the 300 x 200 window the upper limits
        // turn negative (-120 and -60), and the lower limit of 20 wins.
        QCOMPARE(MiniPlayerPositionService::clampPosition(QPointF(900, 700), QSizeF(800, 600)), QPointF(380, 340));
        QCOMPARE(MiniPlayerPositionService::clampPosition(QPointF(5, 5), QSizeF(300, 200)), QPointF(20, 20));
        waitTask(preferences.store->setString(QStringLiteral("mini_player_position_x"), QStringLiteral("left")));
        // The y value is still a valid number, but a place needs both halves, so one bad value
        // makes the whole place count as none.
        QVERIFY(!positions.loadPosition());
    }

    // The floating video's width: what was kept, between 240 and 640 and
    // within the window less 40; the grip grows it by the pointer's pull.
    void theVideoCardsWidthFitsTheWindow_data()
    {
        QTest::addColumn<qreal>("stored");
        QTest::addColumn<qreal>("windowWidth");
        QTest::addColumn<qreal>("shown");
        QTest::newRow("kept 1000") << 1000.0 << 1280.0 << 640.0;
        QTest::newRow("kept 100") << 100.0 << 1280.0 << 240.0;
        QTest::newRow("kept -5") << -5.0 << 1280.0 << 240.0;
        // 600 - 40 = 560 is less than the kept 640 and wins. In the row below, 250 - 40 = 210
        // falls under the minimum, and 240 is shown even though it leaves less than the usual
        // margin.
        QTest::newRow("window 600") << 640.0 << 600.0 << 560.0;
        QTest::newRow("window 250") << 400.0 << 250.0 << 240.0;
    }
    void theVideoCardsWidthFitsTheWindow()
    {
        QFETCH(qreal, stored);
        QFETCH(qreal, windowWidth);
        QFETCH(qreal, shown);
        QCOMPARE(miniVideoShownWidth(stored, windowWidth), shown);
    }

    // A pull on the grip at the bottom-right corner grows the card towards
    // the top left, that corner in place; the width is kept and a new card
    // comes back at it. A kept width out of bounds is pulled in; one of
    // another type, or not a number, counts as none.
    void theVideoCardKeepsTheSizeItWasGiven()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(clipDownload())), PlaybackSurfaceRouteOutcome::routed);
        QTRY_VERIFY(app.miniShown());
        QQuickItem* card = app.item(QStringLiteral("mini_video_player"));
        // With no size kept, the card starts 400 wide, and the height follows at 16:9: 400 * 9 /
        // 16 = 225.
        QTRY_COMPARE(card->width(), 400.0);
        QCOMPARE(card->height(), 225.0);
        const QPointF corner = card->position() + QPointF(card->width(), card->height());
        QCOMPARE(corner, QPointF(app.view.width() - 20, app.view.height() - 20));
        // Aims 8 px inside the corner, so that the press lands on the grip and not beside the
        // card. The resizing check after the press makes sure that it did not start a drag of the
        // card.
        const QPoint grip = card->mapToScene(QPointF(card->width() - 8, card->height() - 8)).toPoint();
        const QPoint pulled = grip + QPoint(100, 30);
        QTest::mousePress(&app.view, Qt::LeftButton, {}, grip);
        QVERIFY(card->property("resizing").toBool());
        QMouseEvent move(QEvent::MouseMove, pulled, app.view.mapToGlobal(pulled), Qt::NoButton, Qt::LeftButton, {});
        QGuiApplication::sendEvent(&app.view, &move);
        QTest::mouseRelease(&app.view, Qt::LeftButton, {}, pulled);
        // 400 + 100 = 500 wide, and 500 * 9 / 16 = 281.25 high: the height comes from the ratio,
        // not from the 30 px of vertical pull. With the corner fixed, the card's top left moves
        // from (540, 355) to (440, 298.75).
        QCOMPARE(card->width(), 500.0);
        QCOMPARE(card->height(), 281.25);
        QCOMPARE(card->position() + QPointF(card->width(), card->height()), corner);
        QTRY_VERIFY(app.positions->loadSize());
        QCOMPARE(*app.positions->loadSize(), QSizeF(500, 281.25));
        shoot(app.view, QStringLiteral("floating_video_resized"));

        const QUrl overlays = app.view.source();
        // Emptying the source destroys the QML items, so the card made by the second call has to
        // take its width from the kept size. The card pointer from above is dead from here on,
        // which is why the item is looked up again.
        app.view.setSource({});
        app.view.setSource(overlays);
        QTRY_VERIFY(app.item(QStringLiteral("mini_video_player")));
        QTRY_COMPARE(app.item(QStringLiteral("mini_video_player"))->width(), 500.0);

        waitTask(app.positions->saveSize(QSizeF(1e9, 1)));
        // The kept width of 1e9 is pulled in to 640 when the host reads it. The host answers with
        // a QVariant, which is invalid when there is no usable size.
        QCOMPARE(app.host()->savedMiniVideoWidth().toDouble(), 640.0);
        // A NaN has the right type but fails each comparison, so limits alone would let it through
        // to the card's width; it has to be turned away when the size is loaded.
        waitTask(app.preferences.store->setDouble(QStringLiteral("mini_player_size_w"), std::nan("")));
        QVERIFY(!app.positions->loadSize());
        QVERIFY(!app.host()->savedMiniVideoWidth().isValid());
        waitTask(app.preferences.store->setString(QStringLiteral("mini_player_size_w"), QStringLiteral("wide")));
        QVERIFY(!app.positions->loadSize());
    }

    // Suspend quiets the video surfaces only: the song plays on.
    void suspendLeavesTheSongPlaying()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), PlaybackSurfaceRouteOutcome::routed);
        QTRY_VERIFY(app.audioPlayer()->playing());
        // The same call that closes a floating video and its window before sleep; with a song
        // playing it must leave the audio player and its card alone.
        waitTask(app.playback.quiesceVideoSurfaces());
        QVERIFY(app.audioPlayer()->playing());
        QVERIFY(app.audioCard());
    }
};

KORVEL_TEST_CLASS(TstDesktopPlayback);
#include "tst_desktop_playback.moc"
