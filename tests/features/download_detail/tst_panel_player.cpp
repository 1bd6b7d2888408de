#include "features/download_detail/domain/panel_time.h"
#include "panel_fixture.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include <QDir>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// The player's view at the panel's width.
std::unique_ptr<QQuickView> panelScene(PanelPlayerModel& model)
{
    const QByteArray scene = R"(
import QtQuick
import Korvel.DownloadDetail
Item {
    id: root
    required property PanelPlayerModel model
    PanelPlayerView {
        x: 16
        y: 16
        width: parent.width - 32
        model: root.model
    }
})";
    return makeView(scene, {{u"model"_qs, QVariant::fromValue<QObject*>(&model)}}, QSize(380, 420));
}

} // namespace

class TstPanelPlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // After the first frame the panel claims the surface and starts paused
    // with the stored volume and speed at the stored resume point, on the
    // file's plain path.
    void startsWithStoredPreferencesAtTheResumePoint()
    {
        PanelFixture f;
        PlayerPrefs stored;
        stored.volume = 0.4;
        stored.speed = 1.5;
        waitTask(f.prefs->savePrefs(f.download.url, stored));
        f.progress->savePosition(7, 30'000, 60'000);
        auto model = f.open();
        QCOMPARE(model->view(), PanelPlayerModel::View::Skeleton);
        QVERIFY(f.players.empty());
        f.drawFrames();
        // The resume seek settles for 90 ms.
        QTRY_COMPARE(f.last()->seeks.size(), 1);
        f.timers->advance(90ms);
        QTRY_COMPARE(model->view(), PanelPlayerModel::View::Player);
        QVERIFY(f.session->state().owns(PlaybackSurfaceKind::rightPanel, u"7"_qs));
        QCOMPARE(f.registry->playerById(u"panel_video_7"_qs), f.last());
        QCOMPARE(f.last()->openedPath, f.dir.filePath(f.download.filename));
        QCOMPARE(f.last()->engineVolume, 40.0);
        QCOMPARE(f.last()->engineRate, 1.5);
        QCOMPARE(f.last()->seeks, QList<qint64>{30'000});
        QCOMPARE(model->position(), 30'000.0);
        QCOMPARE(model->speedLabel(), u"1.50×"_qs);
        QVERIFY(!model->playing());
    }

    // A hanging open retries once 180 ms after its limit, then shows the
    // error card; no half-started player stays registered. A second hang
    // only after the first attempt still ends ready.
    void aHangingOpenRetriesOnceThenShowsTheErrorCard()
    {
        PanelFixture f;
        f.hangingOpens = 2;
        auto model = f.open({true, true});
        f.drawFrames();
        QTRY_VERIFY(f.last() && f.last()->opening);
        f.timers->advance(12s);
        QCOMPARE(f.players.size(), size_t(1));
        QTRY_VERIFY(f.players[0]->disposedFlag);
        QCOMPARE(model->view(), PanelPlayerModel::View::Skeleton);
        f.timers->advance(179ms);
        QCOMPARE(f.players.size(), size_t(1));
        f.timers->advance(1ms);
        QTRY_VERIFY(f.players.size() == 2 && f.last()->opening);
        f.timers->advance(12s);
        QTRY_COMPARE(model->view(), PanelPlayerModel::View::Error);
        QCOMPARE(model->startupError().value_or(QString()), u"PlayerStartupTimeout(stage: open, timeout: 12000ms)"_qs);
        QVERIFY(f.players[1]->disposedFlag);
        QVERIFY(!f.registry->playerById(u"panel_video_7"_qs));

        // The retry button gets its own second attempt; this one opens.
        model->retry();
        QTRY_COMPARE(model->view(), PanelPlayerModel::View::Player);
        QCOMPARE(f.players.size(), size_t(3));
    }

    void aFailureOtherThanATimeOutShowsTheCardAtOnce()
    {
        PanelFixture f;
        f.openFailure = u"unsupported codec"_qs;
        auto model = f.open();
        f.drawFrames();
        QTRY_COMPARE(model->view(), PanelPlayerModel::View::Error);
        QCOMPARE(f.players.size(), size_t(1));
        f.timers->advance(1s);
        QCOMPARE(f.players.size(), size_t(1));
    }

    // Another surface claiming the media disposes the panel's player and
    // shows whose it is; once it is free the panel takes it back after the
    // frame, paused at its own last position.
    void anotherSurfaceTakesTheMediaAndTheFreeSurfaceComesBack()
    {
        PanelFixture f;
        auto model = f.open({true, true});
        f.drawFrames();
        auto first = f.last();
        first->position = 21'000;
        f.timers->advance(100ms);
        QCOMPARE(model->position(), 21'000.0);
        f.session->claim(PlaybackSurfaceKind::miniPlayer, 7);
        QVERIFY(first->disposedFlag);
        QCOMPARE(model->view(), PanelPlayerModel::View::OtherOwner);
        QCOMPARE(model->ownerKind(), u"miniPlayer"_qs);
        f.session->release(PlaybackSurfaceKind::miniPlayer, u"7"_qs);
        QCOMPARE(f.players.size(), size_t(1));
        f.drawFrames();
        QCOMPARE(f.players.size(), size_t(2));
        QCOMPARE(model->view(), PanelPlayerModel::View::Player);
        QCOMPARE(f.last()->seeks, QList<qint64>{21'000});
        QVERIFY(!model->playing());
    }

    // Hidden at set-up: no player until shown; hiding pauses, and showing
    // again does not resume.
    void visibilityStartsAndPausesButNeverResumes()
    {
        PanelFixture f;
        auto model = f.open({false, true});
        f.drawFrames();
        QVERIFY(f.players.empty());
        model->setPanelVisible(true);
        f.drawFrames();
        QVERIFY(model->playing());
        model->setPanelVisible(false);
        QVERIFY(!f.last()->isPlaying);
        model->setPanelVisible(true);
        QCoreApplication::processEvents();
        QVERIFY(!model->playing());
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<double>("volume");
        QTest::addColumn<qint64>("expectedPositionMs");
        QTest::addColumn<double>("expectedVolume");
        QTest::newRow("right near the end") << int(Qt::Key_Right) << qint64(55'000) << 0.5 << qint64(60'000) << 0.5;
        QTest::newRow("left near the start") << int(Qt::Key_Left) << qint64(4'000) << 0.5 << qint64(0) << 0.5;
        QTest::newRow("up to the top") << int(Qt::Key_Up) << qint64(0) << 0.98 << qint64(0) << 1.0;
        QTest::newRow("down to silence") << int(Qt::Key_Down) << qint64(0) << 0.03 << qint64(0) << 0.0;
        QTest::newRow("mute") << int(Qt::Key_M) << qint64(0) << 0.6 << qint64(0) << 0.0;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(qint64, positionMs);
        QFETCH(double, volume);
        QFETCH(qint64, expectedPositionMs);
        QFETCH(double, expectedVolume);
        PanelFixture f;
        auto model = f.open();
        f.drawFrames();
        waitTask(model->setVolumeTask(volume));
        model->seek(double(positionMs));
        QVERIFY(!model->handleKey(key, true));
        QCOMPARE(model->position(), double(positionMs));
        QVERIFY(model->handleKey(key, false));
        QCOMPARE(model->position(), double(expectedPositionMs));
        QVERIFY(qAbs(model->volume() - expectedVolume) < 1e-9);
        QVERIFY(qAbs(f.last()->engineVolume - expectedVolume * 100) < 1e-6);
        QVERIFY(!model->handleKey(Qt::Key_A, false));
    }

    // Unmuting gives back the volume before; a player started silent unmutes to full.
    void muteRemembersTheVolume()
    {
        PanelFixture f;
        PlayerPrefs silent;
        silent.volume = 0;
        waitTask(f.prefs->savePrefs(f.download.url, silent));
        auto model = f.open();
        f.drawFrames();
        model->toggleMute();
        QCoreApplication::processEvents();
        QCOMPARE(model->volume(), 1.0);
        waitTask(model->setVolumeTask(0.6));
        model->toggleMute();
        model->toggleMute();
        QCOMPARE(model->volume(), 0.6);
    }

    // A volume or speed change keeps the tracks, size and delay chosen in
    // the full-window player.
    void aVolumeChangeKeepsTheOtherPreferences()
    {
        PanelFixture f;
        PlayerPrefs stored;
        stored.subtitleTrackId = u"3"_qs;
        stored.audioTrackId = u"2"_qs;
        stored.subtitleFontSize = 40;
        stored.subtitleDelayMs = 250;
        waitTask(f.prefs->savePrefs(f.download.url, stored));
        auto model = f.open();
        f.drawFrames();
        waitTask(model->setVolumeTask(0.5));
        waitTask(model->setSpeedTask(2));
        PlayerPrefs expected = stored;
        expected.volume = 0.5;
        expected.speed = 2;
        QCOMPARE(waitTask(f.prefs->getPrefs(f.download.url)), std::optional<PlayerPrefs>(expected));
    }

    // The full window takes the live player; closing it with its resume
    // flag starts a new panel player at its position, playing as it was.
    void theFullWindowTakesThePlayerAndGivesItBack()
    {
        PanelFixture f;
        auto model = f.open();
        f.drawFrames();
        auto first = f.last();
        model->expandFullscreen();
        QVERIFY(!first->disposedFlag);
        QVERIFY(!f.registry->playerById(u"panel_video_7"_qs));
        QVERIFY(f.session->state().owns(PlaybackSurfaceKind::expanded, u"7"_qs));
        QCOMPARE(model->view(), PanelPlayerModel::View::OtherOwner);
        QVERIFY(f.fullPlayerClosed);
        f.fullPlayerClosed(PlayerHandoffResult{25'000, true, true});
        QTRY_COMPARE(f.players.size(), size_t(2));
        QTRY_COMPARE(f.last()->seeks.size(), 1);
        f.timers->advance(90ms);
        QTRY_COMPARE(model->view(), PanelPlayerModel::View::Player);
        QCOMPARE(f.last()->seeks, QList<qint64>{25'000});
        QVERIFY(model->playing());
    }

    // The mini player gets the same live player under its own name; a
    // second mini-player press while one is open does nothing.
    void theMiniPlayerTakesTheLivePlayer()
    {
        PanelFixture f;
        auto model = f.open();
        f.drawFrames();
        auto first = f.last();
        first->position = 12'000;
        f.miniPlayer = MiniVideoPlayerState{};
        model->moveToMiniPlayer();
        QCOMPARE(f.registry->playerById(u"panel_video_7"_qs), first);
        QVERIFY(f.session->state().owns(PlaybackSurfaceKind::rightPanel, u"7"_qs));

        f.miniPlayer.reset();
        model->moveToMiniPlayer();
        QVERIFY(f.miniPlayer);
        QCOMPARE(f.miniPlayer->player, first);
        QCOMPARE(f.miniPlayer->startPositionMs, 12'000);
        QCOMPARE(f.registry->playerById(u"pip_video_7"_qs), first);
        QVERIFY(!first->disposedFlag);
        QVERIFY(f.session->state().owns(PlaybackSurfaceKind::miniPlayer, u"7"_qs));
        QCOMPARE(model->ownerKind(), u"miniPlayer"_qs);
    }

    // Leaving stores the position, disposes the player and frees the surface after the frame.
    void closingSavesAndReleasesAfterTheFrame()
    {
        PanelFixture f;
        auto model = f.open();
        f.drawFrames();
        auto player = f.last();
        player->position = 20'000;
        f.timers->advance(100ms);
        model.reset();
        QVERIFY(player->disposedFlag);
        QCOMPARE(f.progress->getProgress(7)->positionMs, 20'000);
        QVERIFY(f.session->state().kind.has_value());
        f.drawFrames();
        QVERIFY(!f.session->state().kind.has_value());
    }

    // A name leading out of its folder never opens.
    void aNameOutsideItsFolderIsRefused()
    {
        PanelFixture f;
        f.download.filename = u"../elsewhere.mp4"_qs;
        auto model = f.open();
        f.drawFrames();
        QTRY_COMPARE(model->view(), PanelPlayerModel::View::Error);
        QVERIFY(f.last()->openedPath.isEmpty());
    }

    // The cards' buttons hand the file on to the full player, the file
    // manager and the in-app image viewer; an image named outside its folder goes nowhere.
    void theCardsHandTheFileOn()
    {
        PanelFixture f;
        f.download.filename = u"photo #1.png"_qs;
        auto image = f.open();
        image->openImage();
        image->revealFile();
        image->openFullPlayerForFile();
        QCOMPARE(f.imageViewerFor, QList<qint64>{7});
        QCOMPARE(f.revealed, QList<qint64>{7});
        QCOMPARE(f.fullPlayerFor, QList<qint64>{7});
        f.download.filename = u"../photo.png"_qs;
        f.open()->openImage();
        QCOMPARE(f.imageViewerFor.size(), 1);
    }

    // Each card says why the panel does not play here, in the panel's own
    // width; the pictures go to the screenshot folder.
    void cardsSayWhyThePanelDoesNotPlay_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("miniPlayerOwns");
        QTest::addColumn<QString>("title");
        QTest::newRow("error") << u"clip.mp4"_qs << u"unsupported codec"_qs << false << u"Preview not available"_qs;
        QTest::newRow("mini player") << u"clip.mp4"_qs << QString() << true << u"Open mini player"_qs;
        QTest::newRow("unsupported") << u"notes.txt"_qs << QString() << false << u"This file type can't be previewed"_qs;
        QTest::newRow("missing image") << u"photo.png"_qs << QString() << false << u"Image not found"_qs;
    }
    void cardsSayWhyThePanelDoesNotPlay()
    {
        QFETCH(QString, filename);
        QFETCH(QString, failure);
        QFETCH(bool, miniPlayerOwns);
        QFETCH(QString, title);
        EnglishTranslations english;
        PanelFixture f;
        f.download.filename = filename;
        f.openFailure = failure;
        if (miniPlayerOwns)
            f.session->claim(PlaybackSurfaceKind::miniPlayer, 7);
        auto model = f.open();
        f.drawFrames();
        auto view = panelScene(*model);
        QVERIFY(view);
        QTRY_VERIFY(findItem(view->rootObject(), u"right_panel_player_card_title"_qs));
        QCOMPARE(findItem(view->rootObject(), u"right_panel_player_card_title"_qs)->property("text").toString(), title);
        QVERIFY(view->grabWindow().save(screenshotFolder() + u"/right-panel-player-"_qs +
                                        QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u".png"_qs));
    }

    // While it starts the panel shows the skeleton; once ready, the controls.
    void theSkeletonGivesWayToTheControls()
    {
        EnglishTranslations english;
        PanelFixture f;
        f.hangingOpens = 1;
        auto model = f.open({true, false});
        auto view = panelScene(*model);
        QVERIFY(view);
        f.drawFrames();
        QTRY_VERIFY(findItem(view->rootObject(), u"right_panel_player_skeleton"_qs));
        QVERIFY(view->grabWindow().save(screenshotFolder() + u"/right-panel-player-skeleton.png"_qs));
        QTRY_VERIFY(f.last()->opening);
        f.timers->advance(12s);
        QTRY_VERIFY(f.players[0]->disposedFlag);
        f.timers->advance(180ms);
        QTRY_VERIFY(findItem(view->rootObject(), u"right_panel_play_pause"_qs));
        QCOMPARE(findItem(view->rootObject(), u"right_panel_speed"_qs)->property("text").toString(), u"1×"_qs);
        QVERIFY(view->grabWindow().save(screenshotFolder() + u"/right-panel-player-controls.png"_qs));
    }

    void times_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"00:00"_qs;
        QTest::newRow("65 s") << qint64(65'000) << u"01:05"_qs;
        QTest::newRow("59:59") << qint64(3'599'000) << u"59:59"_qs;
        QTest::newRow("1 h") << qint64(3'725'000) << u"01:02:05"_qs;
        QTest::newRow("10 h") << qint64(36'001'000) << u"10:00:01"_qs;
    }
    void times()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(formatPanelDuration(milliseconds), text);
    }
};

KORVEL_TEST_CLASS(TstPanelPlayer);
#include "tst_panel_player.moc"
