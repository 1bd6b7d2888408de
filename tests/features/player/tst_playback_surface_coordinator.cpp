#include "features/playback_state/presentation/playback_surface_session.h"
#include "features/player/data/mpv_player.h"
#include "features/player/presentation/desktop_playback.h"
#include "features/player/presentation/floating_video_host.h"
#include "features/shell/shell_translations.h"
#include "playback_fixture.h"
#include "player_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <vector>

using namespace korvel;
using namespace korvel::test;

namespace {

using Outcome = PlaybackSurfaceRouteOutcome;

// Requests that run side by side: each outcome lands in its slot.
struct Requests {
    std::vector<std::optional<Outcome>> outcomes;
    std::vector<QCoro::Task<>> running;

    explicit Requests(std::size_t count) : outcomes(count) {}
    void start(std::size_t slot, QCoro::Task<Outcome> request)
    {
        running.push_back([](QCoro::Task<Outcome> task, std::optional<Outcome>& out) -> QCoro::Task<> {
            out = co_await std::move(task);
        }(std::move(request), outcomes[slot]));
    }
    bool done() const
    {
        return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& outcome) { return outcome.has_value(); });
    }
};

} // namespace

// Opening a download while an overlay owns playback, through the routing
// alone: what it takes, what it leaves, and in which player.
class TstPlaybackSurfaceCoordinator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = preparePlaybackMedia();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // No overlay, or a surface that is no overlay: nothing is touched.
    void withoutAnOverlayNothingIsTouched_data()
    {
        QTest::addColumn<int>("owner");
        QTest::newRow("nobody") << -1;
        QTest::newRow("full player") << int(PlaybackSurfaceKind::expanded);
        QTest::newRow("right panel") << int(PlaybackSurfaceKind::rightPanel);
    }
    void withoutAnOverlayNothingIsTouched()
    {
        QFETCH(int, owner);
        PlaybackFixture app;
        if (owner >= 0)
            app.session->claim(PlaybackSurfaceKind(owner), QStringLiteral("3"));
        const PlaybackSurfaceSession before = app.session->state();
        for (const DownloadEntity& download : {clipDownload(), songDownload()})
            QCOMPARE(waitTask(app.playback.routeToActiveOverlay(download)), Outcome::unavailable);
        QCOMPARE(app.players->made, 0);
        QCOMPARE(app.session->state(), before);
        QVERIFY(!app.host()->state() && !app.host()->audioState());
        QVERIFY(app.registry->ids().isEmpty());
    }

    // With the audio mini player playing: a download that is not finished,
    // not media or gone is left to the caller and the song plays on.
    void whatCannotPlayLeavesTheOverlayAlone_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<bool>("finished");
        QTest::newRow("running") << QString() << false;
        QTest::newRow("picture") << QStringLiteral("cover.png") << true;
        QTest::newRow("gone") << QStringLiteral("gone.mp4") << true;
        QTest::newRow("outside its folder") << QStringLiteral("../clip.mp4") << true;
    }
    void whatCannotPlayLeavesTheOverlayAlone()
    {
        QFETCH(QString, filename);
        QFETCH(bool, finished);
        DownloadEntity download = clipDownload(11);
        if (!filename.isEmpty())
            download.filename = filename;
        if (!finished)
            download.status = DownloadStatus::downloading;
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), Outcome::routed);
        const std::shared_ptr<PipPlayer> song = app.audioPlayer();
        QCOMPARE(waitTask(app.playback.routeToActiveOverlay(download)), Outcome::unavailable);
        QCOMPARE(app.audioPlayer(), song);
        QCOMPARE(app.host()->audioState()->download.id, songDownload().id);
        QTRY_VERIFY(song->playing());
    }

    // Of three requests that come while a switch runs, the first two are
    // overtaken and the last one plays, in the player already there.
    void onlyTheLastOfABurstPlays()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), Outcome::routed);
        const std::shared_ptr<PipPlayer> player = app.audioPlayer();
        Requests requests(4);
        requests.start(0, app.playback.routeToActiveOverlay(songDownload(20)));
        requests.start(1, app.playback.routeToActiveOverlay(songDownload(21)));
        requests.start(2, app.playback.routeToActiveOverlay(songDownload(22)));
        requests.start(3, app.playback.routeToActiveOverlay(clipDownload(23)));
        QTRY_VERIFY(requests.done());
        QCOMPARE(requests.outcomes,
                 (std::vector<std::optional<Outcome>>{Outcome::routed, Outcome::superseded, Outcome::superseded,
                                                      Outcome::routed}));
        QCOMPARE(app.host()->state()->download.id, qint64(23));
        QCOMPARE(app.hostPlayer(), player);
        QVERIFY(!app.host()->audioState());
        QCOMPARE(app.registry->ids(), QStringList{QStringLiteral("pip_video_23")});
        QCOMPARE(app.session->state().kind, PlaybackSurfaceKind::miniPlayer);
        QCOMPARE(app.session->state().mediaKey, QStringLiteral("23"));
        QCOMPARE(app.shared.currentMedia->state(), std::optional(playerClip()));
        QCOMPARE(app.players->made, 1);
        QTRY_VERIFY(player->playing());
    }

    // The person closes the mini player while the next file opens: the
    // switch fails, nothing is published for the new file and the ids stay.
    void closingTheOverlayDuringASwitchFailsIt()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), Outcome::routed);
        const std::shared_ptr<PipPlayer> song = app.audioPlayer();
        Requests requests(1);
        requests.start(0, app.playback.routeToActiveOverlay(clipDownload()));
        app.host()->closeAudio();
        QTRY_VERIFY(requests.done());
        QCOMPARE(requests.outcomes.front(), std::optional(Outcome::failed));
        QVERIFY(!app.host()->state() && !app.host()->audioState());
        QVERIFY(!app.registry->ids().contains(QStringLiteral("pip_video_7")));
        QTRY_VERIFY(qobject_cast<MpvPlayer*>(song.get())->disposed());
        QVERIFY(!app.host()->surface());
    }

    // A file that cannot open in the mini player's player: the song it
    // played comes back where it stood, playing, and keeps its name.
    void aFailedOpenRollsTheSongBack()
    {
        PlaybackFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(songDownload())), Outcome::routed);
        const std::shared_ptr<PipPlayer> song = app.audioPlayer();
        QTRY_VERIFY(song->playing());
        waitTask(song->seek(3000));
        DownloadEntity broken = clipDownload(30);
        broken.savePath = app.folder.path();
        broken.filename = QStringLiteral("broken.mp4");
        QFile junk(app.folder.filePath(broken.filename));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QCOMPARE(waitTask(app.playback.routeToActiveOverlay(broken)), Outcome::failed);
        QCOMPARE(app.audioPlayer(), song);
        QCOMPARE(app.host()->audioState()->download.id, songDownload().id);
        QCOMPARE(app.registry->ids(), QStringList{QStringLiteral("mini_audio_8")});
        QTRY_VERIFY(song->playing());
        QVERIFY2(song->positionMs() >= 2500, qPrintable(QString::number(song->positionMs())));
        QCOMPARE(app.shared.currentMedia->state(), std::optional(playerSong()));
    }

    // The window plays the next video in its own player; the host follows it
    // under the new id and makes no player for it.
    void theWindowTakesTheNextVideo()
    {
        PlaybackFixture app;
        QVERIFY(app.enterPip());
        const int made = app.players->made;
        QCOMPARE(waitTask(app.playback.routeToActiveOverlay(clipDownload(40))), Outcome::routed);
        QCOMPARE(app.window()->phase(), DesktopPipSessionPhase::active);
        QCOMPARE(app.host()->state()->download.id, qint64(40));
        QCOMPARE(app.session->state().kind, PlaybackSurfaceKind::pictureInPicture);
        QCOMPARE(app.session->state().mediaKey, QStringLiteral("40"));
        QVERIFY(app.registry->playerById(QStringLiteral("pip_video_40")));
        QCOMPARE(app.shared.currentMedia->state(), std::optional(playerClip()));
        QCOMPARE(app.players->made, made);
    }
};

KORVEL_TEST_CLASS(TstPlaybackSurfaceCoordinator);
#include "tst_playback_surface_coordinator.moc"
