/*
 * Tests the full-window audio player from its plain rules up to the running screen. The first
 * tests feed tables of values to functions for sizes, speeds, seeks, chapters and texts. The later
 * ones build a fixture with the whole playback overlay, open the screen through the host with a
 * real song, and act by button signals, keys or direct calls. They then compare what the screen,
 * its player, the shared playback state and the host's register of players say. Much of this
 * settles only as the event loop runs, so many checks wait for a condition instead of reading
 * once.
 */
#include "core/l10n/app_localizations.h"
#include "features/playback_state/domain/player_speed_and_chapters.h"
#include "features/player/presentation/audio_player_rules.h"
#include "features/player/presentation/audio_player_screen_state.h"
#include "features/shell/shell_translations.h"
#include "playback_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace korvel;
using namespace korvel::test;

namespace {

// The overlays with the song playing in the audio mini player, expanded
// into the full-window player.
struct AudioScreenFixture : PlaybackFixture {
    AudioPlayerScreenState* screen() const { return host()->audioScreen(); }
    QQuickItem* screenItem() const { return item(QStringLiteral("audio_player_screen")); }
    std::shared_ptr<PipPlayer> registered(const QString& name) const { return host()->registeredPlayer(name); }
    // Names who holds the playback surface and for which download. With no owner it gives
    // picture-in-picture and an empty name, a pair no test here expects, so a missing owner fails
    // the comparison instead of dereferencing an empty optional.
    std::pair<PlaybackSurfaceKind, QString> surfaceOwner() const
    {
        return host()->surface().value_or(std::make_pair(PlaybackSurfaceKind::pictureInPicture, QString()));
    }
    // Emits the button's signal directly, without a pointer event, so neither the item's place in
    // the window nor an animation still running can make the click miss.
    void clickItem(const QString& name) const { QMetaObject::invokeMethod(item(name), "clicked"); }
    // A fresh screen for the download, as the queue opens one.
    bool openFresh(const DownloadEntity& download, bool autoPlay = true)
    {
        // No player is handed over and no start position is given, so the screen makes its own
        // player and decides for itself where to begin.
        host()->openAudioScreen({download, nullptr, std::nullopt, autoPlay});
        // The screen is looked up again on each round, and its media is read only once there is a
        // screen.
        return QTest::qWaitFor([this] { return screen() && !screen()->currentMedia().isEmpty(); });
    }
};

// The song cut into three chapters of two seconds, at 0, 2 and 4 s. The tests that seek or read
// the chapter name depend on these bounds.
DownloadEntity songWithChapters()
{
    DownloadEntity song = songDownload();
    song.title = QStringLiteral("Sine in A");
    song.uploader = QStringLiteral("  Test tones ");
    song.totalBytes = 1536;
    song.chaptersJson = QStringLiteral(R"([{"title":"Rise","startTime":0,"endTime":2},)"
                                       R"({"title":"Hold","startTime":2,"endTime":4},)"
                                       R"({"title":"Fall","startTime":4,"endTime":6}])");
    return song;
}

// Takes the download by value, so the caller's copy keeps its own id and file name.
DownloadEntity renamed(DownloadEntity download, qint64 id, const QString& filename)
{
    download.id = id;
    download.filename = filename;
    return download;
}

} // namespace

class TstAudioPlayerScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QtTest runs this once before the other tests and skips them all if it fails, so a
        // machine without a working ffmpeg gives one clear message instead of many failed
        // playbacks.
        QVERIFY2(!playerSong().isEmpty(), "ffmpeg could not make the song");
        installTranslations();
    }

    void theViewportSetsTheSizes_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<AudioPlayerViewportMetrics>("expected");
        // In this row the first number is the height less 420 (748 - 420 = 328), and in the next
        // it is the height less 360 (548 - 360 = 188). The rows after them show it held between
        // 160 and 360.
        QTest::newRow("tall") << 1280.0 << 748.0 << AudioPlayerViewportMetrics{328, 16, 32, 20};
        QTest::newRow("compact") << 800.0 << 548.0 << AudioPlayerViewportMetrics{188, 8, 16, 12};
        QTest::newRow("low") << 1280.0 << 400.0 << AudioPlayerViewportMetrics{160, 8, 16, 12};
        QTest::newRow("narrow") << 200.0 << 900.0 << AudioPlayerViewportMetrics{160, 16, 32, 20};
        QTest::newRow("roomy") << 2000.0 << 1400.0 << AudioPlayerViewportMetrics{360, 16, 32, 20};
        // A height that is not a number gives the same sizes as a roomy window instead of passing
        // NaN on into the layout.
        QTest::newRow("unknown height") << 500.0 << double(NAN) << AudioPlayerViewportMetrics{360, 16, 32, 20};
    }
    void theViewportSetsTheSizes()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(AudioPlayerViewportMetrics, expected);
        // The height comes first in this call, while the table lists the width first. Both are
        // doubles, so swapping them would still compile.
        QCOMPARE(AudioPlayerViewportMetrics::resolve(height, width), expected);
    }

    void speedsCycleAndStep_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("cycled");
        QTest::addColumn<double>("up");
        QTest::addColumn<double>("down");
        QTest::newRow("last wraps") << 2.0 << 0.5 << 2.25 << 1.75;
        // A speed that is not one of the cycle's steps goes to 0.5, not to the next higher step;
        // increasing and decreasing simply add or take 0.25.
        QTest::newRow("off the list") << 1.75 << 0.5 << 2.0 << 1.5;
        // Cycling treats 0.995 as 1.0 and moves on to 1.25. Increasing and decreasing do no such
        // rounding: they give 0.995 + 0.25 = 1.245 and 0.995 - 0.25 = 0.745.
        QTest::newRow("near a step") << 0.995 << 1.25 << 1.245 << 0.745;
        QTest::newRow("ceiling") << 4.0 << 0.5 << 4.0 << 3.75;
        QTest::newRow("floor") << 0.25 << 0.5 << 0.5 << 0.25;
    }
    void speedsCycleAndStep()
    {
        QFETCH(double, current);
        QFETCH(double, cycled);
        QFETCH(double, up);
        QFETCH(double, down);
        QCOMPARE(nextCycledSpeed(current), cycled);
        QCOMPARE(PlayerSpeedService::increase(current), up);
        QCOMPARE(PlayerSpeedService::decrease(current), down);
    }

    void theBadgeWritesTheShortestSpeed_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 0.5 << QStringLiteral("0.5x");
        QTest::newRow("three quarters") << 0.75 << QStringLiteral("0.75x");
        QTest::newRow("one and a quarter") << 1.25 << QStringLiteral("1.25x");
        // At least one decimal is kept, so a whole speed reads 2.0x and not 2x, while 0.75 above
        // needs both of its decimals.
        QTest::newRow("double") << 2.0 << QStringLiteral("2.0x");
    }
    void theBadgeWritesTheShortestSpeed()
    {
        QFETCH(double, speed);
        QFETCH(QString, text);
        QCOMPARE(speedBadgeText(speed), text);
    }

    void skipsStayInsideTheFile_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("forward");
        QTest::addColumn<qint64>("backward");
        // A skip is 10 s. 195 s + 10 s would be 205 s, past the end, so the target stops at 200 s.
        QTest::newRow("near the end") << qint64(195000) << qint64(200000) << qint64(200000) << qint64(185000);
        QTest::newRow("near the start") << qint64(4000) << qint64(200000) << qint64(14000) << qint64(0);
        // A duration of 0 means it is not known yet. It must not act as an upper limit, or a skip
        // forward would jump back to the start.
        QTest::newRow("unknown duration") << qint64(4000) << qint64(0) << qint64(14000) << qint64(0);
    }
    void skipsStayInsideTheFile()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(qint64, forward);
        QFETCH(qint64, backward);
        QCOMPARE(audioSeekForwardTarget(position, duration), forward);
        QCOMPARE(audioSeekBackwardTarget(position), backward);
        // A digit stands for that many tenths of the song: 5 of 200 s is 100 s, and 0 is the
        // beginning.
        QCOMPARE(audioDigitSeekTarget(5, 200000), qint64(100000));
        QCOMPARE(audioDigitSeekTarget(0, 200000), qint64(0));
    }

    // Chapters start at 0, 10 and 20 s.
    void chaptersAreFoundByPosition_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("previous");
        QTest::addColumn<double>("next");
        QTest::addColumn<QString>("current");
        // The third chapter began 2 s ago, which is within the 3 s of grace, so going back means
        // the chapter before it at 10 s. In the next row 10 s have passed, and going back restarts
        // the third chapter at 20 s. A next value of -1 stands for no next chapter.
        QTest::newRow("just into the third") << 22.0 << 10.0 << -1.0 << QStringLiteral("c");
        QTest::newRow("well into the third") << 30.0 << 20.0 << -1.0 << QStringLiteral("c");
        QTest::newRow("inside the first's grace") << 2.5 << 0.0 << 10.0 << QStringLiteral("a");
        // The chapter at 10 s is only 0.8 s away and is passed over, so the next one is at 20 s.
        // The current chapter is still the first.
        QTest::newRow("a second before the next") << 9.2 << 0.0 << 20.0 << QStringLiteral("a");
    }
    void chaptersAreFoundByPosition()
    {
        QFETCH(double, position);
        QFETCH(double, previous);
        QFETCH(double, next);
        QFETCH(QString, current);
        const QList<ChapterInfo> chapters{{QStringLiteral("a"), 0, 10}, {QStringLiteral("b"), 10, 20}, {QStringLiteral("c"), 20, 30}};
        QCOMPARE(previousChapterTarget(chapters, position), previous);
        QCOMPARE(PlayerChapterService::getNextChapterStart(chapters, position).value_or(-1.0), next);
        // The result is dereferenced unchecked, so the position of a new row must lie inside a
        // chapter. The row at 30 s shows that the end of the last chapter still counts as inside
        // it.
        QCOMPARE(PlayerChapterService::getCurrentChapter(chapters, position)->title, current);
        // Without chapters, going back means the start of the song and there is nothing to go
        // forward to.
        QCOMPARE(previousChapterTarget({}, position), 0.0);
        QVERIFY(!PlayerChapterService::getNextChapterStart({}, position));
    }

    void theTrackShowsItsTitleAndDetails_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("uploader");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("meta");
        // Blanks around the title and the uploader are cut, and only the part after the last dot
        // counts as the extension: a.b.mp3 gives MP3. 2048 bytes read as 2.00 KB.
        QTest::newRow("all") << QStringLiteral(" Song ") << QStringLiteral(" Band ") << QStringLiteral("a.b.mp3")
                             << QStringLiteral("Song") << QStringLiteral("Band  \u2022  MP3  \u2022  2.00 KB");
        // A title of blanks counts as none, and the file name without its extension is shown
        // instead. The missing uploader takes its separator with it.
        QTest::newRow("blank title, no uploader") << QStringLiteral("   ") << QString() << QStringLiteral("tune.opus")
                                                  << QStringLiteral("tune") << QStringLiteral("OPUS  \u2022  2.00 KB");
        // With no extension to show, the whole file name stands in its place and is not put in
        // capitals.
        QTest::newRow("no extension") << QString() << QString() << QStringLiteral("tune")
                                      << QStringLiteral("tune") << QStringLiteral("tune  \u2022  2.00 KB");
    }
    void theTrackShowsItsTitleAndDetails()
    {
        QFETCH(QString, title);
        QFETCH(QString, uploader);
        QFETCH(QString, filename);
        QFETCH(QString, shownTitle);
        QFETCH(QString, meta);
        DownloadEntity download;
        download.filename = filename;
        // A null string in the table means that the field is absent, while a string of blanks is
        // passed on as a title that is there. The two reach the rules by different ways, so both
        // have a row.
        download.title = title.isNull() ? std::nullopt : std::optional<QString>(title);
        download.uploader = uploader.isNull() ? std::nullopt : std::optional<QString>(uploader);
        download.totalBytes = 2048;
        QCOMPARE(audioTrackTitle(download), shownTitle);
        QCOMPARE(audioTrackMetaLine(download), meta);
    }

    // The mini player's expand hands its player to the full-window screen
    // at the same place and in the same state; the screen's own button hands
    // it back, playing, once however often it is pressed.
    void theMiniPlayerExpandsAndTakesThePlayerBack()
    {
        AudioScreenFixture app;
        QCOMPARE(waitTask(app.playback.playOnOverlay(songWithChapters())), PlaybackSurfaceRouteOutcome::routed);
        // Kept so that the later checks can prove it is this same object, and not a second player
        // of the same file, that moves to the screen and back.
        const std::shared_ptr<PipPlayer> song = app.audioPlayer();
        QTRY_VERIFY(app.audioCard());
        // Paused, so the chapter shown stays put.
        waitTask(song->pause());
        // 2.5 s lies in the chapter from 2 to 4 s, so the screen has to show "Hold" further down.
        waitTask(song->seek(2500));
        QTRY_VERIFY(song->positionMs() >= 2500);
        app.clickItem(QStringLiteral("mini_audio_expand"));
        QVERIFY(app.screen());
        // The player changes its registered name from mini_audio_8 to audio_8. Were both names
        // left in place, two surfaces would claim one player.
        QCOMPARE(app.registered(QStringLiteral("audio_8")), song);
        QVERIFY(!app.registered(QStringLiteral("mini_audio_8")));
        QVERIFY(!app.host()->audioState());
        QTRY_VERIFY(!app.audioCard());
        QTRY_VERIFY(app.screenItem() && app.screenItem()->isVisible());
        QCOMPARE(app.surfaceOwner(), std::make_pair(PlaybackSurfaceKind::expanded, QStringLiteral("8")));
        QVERIFY(!song->playing());
        QTRY_VERIFY(qAbs(app.screen()->position() - 2500) < 200);
        QCOMPARE(findItem(app.screenItem(), QStringLiteral("audio_player_track_title"))->property("text").toString(),
                 QStringLiteral("Sine in A"));
        QTRY_COMPARE(findItem(app.screenItem(), QStringLiteral("audio_player_current_chapter"))->property("text").toString(),
                     QStringLiteral("Hold"));
        // The screen grows to its full scale as it opens; the picture is taken only after that has
        // ended.
        QTRY_COMPARE(app.screenItem()->scale(), 1.0);
        shoot(app.view, QStringLiteral("audio_player_screen"));

        AudioPlayerScreenState* screen = app.screen();
        app.clickItem(QStringLiteral("audio_player_play_pause"));
        QTRY_VERIFY(song->playing());
        // Two requests in a row, one by call and one by button, with no wait between them. The
        // second must not hand the player over again or dispose it.
        screen->openMiniPlayer();
        app.clickItem(QStringLiteral("audio_open_mini_player"));
        QTRY_VERIFY(!app.host()->audioScreen());
        QTRY_VERIFY(app.audioCard() && app.audioCard()->isVisible());
        QCOMPARE(app.audioPlayer(), song);
        QCOMPARE(app.registered(QStringLiteral("mini_audio_8")), song);
        QVERIFY(!app.registered(QStringLiteral("audio_8")));
        QCOMPARE(app.surfaceOwner(), std::make_pair(PlaybackSurfaceKind::miniPlayer, QStringLiteral("8")));
        QVERIFY(!qobject_cast<MpvPlayer*>(song.get())->disposed());
        QVERIFY(song->playing());
    }

    // A take-over that asks for a pause pauses a playing player; closing the
    // screen disposes the player it took and frees the surface.
    void aPausedTakeOverPausesAndClosingDisposes()
    {
        AudioScreenFixture app;
        std::shared_ptr<MpvPlayer> player = silentPlayer();
        waitTask(player->open(playerSong()));
        waitTask(player->play());
        // The player is already playing from the start when it is handed over. The screen has to
        // move it to 1500 ms and, because the last value is false, pause it.
        app.host()->openAudioScreen({songDownload(), player, 1500, false});
        QTRY_VERIFY(!player->playing());
        QTRY_VERIFY(qAbs(player->positionMs() - 1500) < 300);
        QTRY_COMPARE(app.surfaceOwner(), std::make_pair(PlaybackSurfaceKind::expanded, QStringLiteral("8")));
        app.clickItem(QStringLiteral("audio_player_close_button"));
        QTRY_VERIFY(!app.host()->audioScreen());
        // The test's own shared pointer keeps the object alive after the screen has gone, which is
        // what allows this question.
        QVERIFY(player->disposed());
        QVERIFY(!app.registered(QStringLiteral("audio_8")));
        QTRY_VERIFY(!app.host()->surface());
        // Closing also saved a point from which the song can be resumed.
        QVERIFY(app.resumeAt(8));
    }

    // A saved resume point is used unless the song is nearly done or barely begun.
    void aFreshScreenResumesWhereTheSongWasLeft_data()
    {
        QTest::addColumn<qint64>("saved");
        QTest::addColumn<qint64>("startsNear");
        QTest::newRow("halfway") << qint64(3000) << qint64(3000);
        // 5600 of 6000 ms is 93 percent, so the song counts as finished and starts over.
        QTest::newRow("nine tenths") << qint64(5600) << qint64(0);
        QTest::newRow("barely begun") << qint64(450) << qint64(0);
    }
    void aFreshScreenResumesWhereTheSongWasLeft()
    {
        QFETCH(qint64, saved);
        QFETCH(qint64, startsNear);
        AudioScreenFixture app;
        // Stored as it stands: the save rules would not keep the ends.
        waitTask(app.preferences.store->setString(
            QStringLiteral("watch_progress_8"),
            QStringLiteral(R"({"positionMs":%1,"durationMs":6000,"updatedAt":0})").arg(saved)));
        // Makes sure the hand-written entry is read back as saved. Otherwise a start at 0 could
        // simply mean that no entry was found.
        QCOMPARE(app.resumeAt(8), std::optional<qint64>(saved));
        QVERIFY(app.openFresh(songDownload(), false));
        QTRY_VERIFY(app.screen()->player() && !app.screen()->player()->playing());
        // The 300 ms of tolerance are less than the smallest saved point, 450 ms, so a screen that
        // resumed there by mistake would still fail.
        QTRY_VERIFY2(qAbs(app.screen()->player()->positionMs() - startsNear) < 300,
                     qPrintable(QString::number(app.screen()->player()->positionMs())));
        QCOMPARE(app.registered(QStringLiteral("audio_8")).get(), app.screen()->player());
    }

    // The screen publishes where the song stands and keeps the volume and
    // speed the other surfaces left; its controls change them for all.
    void theScreenSharesWhatPlays()
    {
        AudioScreenFixture app;
        // Set before the screen opens: it has to take these values over and not put its own
        // defaults in their place.
        app.shared.volume->set(0.4);
        app.shared.speed->set(1.5);
        QVERIFY(app.openFresh(songDownload()));
        AudioPlayerScreenState* screen = app.screen();
        QCOMPARE(app.shared.currentMedia->state(), std::optional(playerSong()));
        QCOMPARE(screen->volume(), 0.4);
        QCOMPARE(screen->speed(), 1.5);
        QTRY_VERIFY(app.shared.duration->state().count() > 5000);
        QTRY_VERIFY(app.shared.position->state().count() > 300);
        // Both values are read without running the event loop between them, so playback cannot
        // move one ahead of the other.
        QCOMPARE(screen->position(), double(app.shared.position->state().count()));
        QSignalSpy volume(screen, &AudioPlayerScreenState::volumeChanged);
        screen->changeVolume(0.8);
        QCOMPARE(app.shared.volume->state(), 0.8);
        // One change must give one signal. The new volume also comes back to the screen through
        // the shared state, and that must not count as a second change.
        QCOMPARE(volume.size(), 1);
        app.shared.speed->set(1.25);
        QCOMPARE(screen->speed(), 1.25);
    }

    // A drag of the timeline seeks by keyframes; its release lands exactly.
    void aDragOfTheTimelineLandsWhereItIsLetGo()
    {
        AudioScreenFixture app;
        QVERIFY(app.openFresh(songDownload(), false));
        QTRY_VERIFY(app.screen()->player());
        // The three scrubs are sent without waiting for any of them. None may take effect after
        // the exact seek below, or the position would end up somewhere other than 3456 ms.
        for (const double target : {1000.0, 2000.0, 3000.0})
            app.screen()->scrub(target);
        app.screen()->seek(3456);
        QTRY_VERIFY2(qAbs(app.screen()->player()->cachedPositionMs() - 3456) < 30,
                     qPrintable(QString::number(app.screen()->player()->cachedPositionMs())));
    }

    void aMissingFileShowsTheErrorView()
    {
        AudioScreenFixture app;
        // It keeps the id 8 of the song but names a file that is not there.
        const DownloadEntity gone = renamed(songDownload(), 8, QStringLiteral("gone.mp3"));
        app.host()->openAudioScreen({gone, nullptr, std::nullopt, true});
        const QString text = AppLocalizations::tr(QStringLiteral("player.fileNotFound"));
        // Read without waiting: the error has to be set by the time the opening call returns.
        QCOMPARE(app.screen()->loadError(), text);
        QCOMPARE(app.mainWindow->errors, QStringList{text});
        QTRY_VERIFY(app.item(QStringLiteral("audio_player_load_error")));
        QVERIFY(!app.item(QStringLiteral("audio_player_timeline"))->isVisible());
        // The screen has a player although nothing was opened in it, and closing must dispose that
        // one too. The QPointer would turn null if the object were deleted, so the last check can
        // tell a disposed player from a deleted one.
        const QPointer<MediaPlayer> unopened = app.screen()->player();
        app.clickItem(QStringLiteral("audio_player_load_error_close"));
        QTRY_VERIFY(!app.host()->audioScreen());
        QVERIFY(unopened && unopened->disposed());
    }

    // Keys act through the same operations as the buttons.
    void keysDriveTheScreen_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("open");
        const int none = Qt::NoModifier;
        // Starting from volume 0.95 and speed 1.
        QTest::newRow("up stops at full") << QList<int>{Qt::Key_Up, Qt::Key_Up} << QString() << none << 1.0 << 1.0 << true;
        QTest::newRow("down") << QList<int>{Qt::Key_Down} << QString() << none << 0.85 << 1.0 << true;
        // The second press goes to full volume and not back to the 0.95 from before the mute.
        QTest::newRow("mute and back to full") << QList<int>{Qt::Key_M, Qt::Key_M} << QString() << none << 1.0 << 1.0 << true;
        QTest::newRow("faster") << QList<int>{Qt::Key_Greater, Qt::Key_Greater} << QStringLiteral(">") << none << 0.95 << 1.5 << true;
        QTest::newRow("slower") << QList<int>{Qt::Key_Less} << QStringLiteral("<") << none << 0.95 << 0.75 << true;
        // The key that carries "<" on some layouts counts only when it really typed that
        // character; with a plain comma the speed stays as it was.
        QTest::newRow("comma without its character") << QList<int>{Qt::Key_Comma} << QStringLiteral(",") << none << 0.95 << 1.0 << true;
        // With Control held, M does not mute. Of the two Control rows only W has an effect.
        QTest::newRow("control and another key") << QList<int>{Qt::Key_M} << QString() << int(Qt::ControlModifier) << 0.95 << 1.0 << true;
        QTest::newRow("control W closes") << QList<int>{Qt::Key_W} << QString() << int(Qt::ControlModifier) << 0.95 << 1.0 << false;
        QTest::newRow("escape closes") << QList<int>{Qt::Key_Escape} << QString() << none << 0.95 << 1.0 << false;
    }
    void keysDriveTheScreen()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(double, volume);
        QFETCH(double, speed);
        QFETCH(bool, open);
        AudioScreenFixture app;
        QVERIFY(app.openFresh(songDownload(), false));
        AudioPlayerScreenState* screen = app.screen();
        screen->changeVolume(0.95);
        for (const int key : keys)
            screen->handleKey(key, text, modifiers, false);
        // The rows that close the screen end here, because the checks below would use a screen
        // that no longer exists.
        if (!open) {
            QTRY_VERIFY(!app.host()->audioScreen());
            return;
        }
        QVERIFY(qAbs(screen->volume() - volume) < 1e-9);
        QCOMPARE(screen->speed(), speed);
        // The player counts its volume from 0 to 100 and the screen from 0 to 1, so 0.85 on the
        // screen must be 85 in the player.
        QVERIFY(qAbs(screen->player()->volume() - volume * 100) < 1e-6);
        QVERIFY(qAbs(screen->player()->rate() - speed) < 1e-9);
        // The badge is empty at normal speed and filled at any other.
        QCOMPARE(screen->speedBadge().isEmpty(), speed == 1.0);
        // A held key repeats nothing.
        screen->handleKey(Qt::Key_Up, QString(), Qt::NoModifier, true);
        QVERIFY(qAbs(screen->volume() - volume) < 1e-9);
    }

    void keysSeekThroughTheSong()
    {
        AudioScreenFixture app;
        QVERIFY(app.openFresh(songWithChapters(), false));
        AudioPlayerScreenState* screen = app.screen();
        MediaPlayer* player = screen->player();
        // Waits for the player and the screen to agree on the target. Each key is handled from the
        // current position, so the next one must not be sent before the last seek has landed.
        const auto landsAt = [&](qint64 target) {
            return QTest::qWaitFor([&] { return qAbs(player->positionMs() - target) < 150 && qAbs(screen->position() - target) < 150; });
        };
        // Half of the 6 s song.
        screen->handleKey(Qt::Key_5, QStringLiteral("5"), Qt::NoModifier, false);
        QVERIFY(landsAt(3000));
        // From 3 s the chapter at 4 s is less than a second on: nothing comes next.
        screen->handleKey(Qt::Key_N, QStringLiteral("n"), Qt::NoModifier, false);
        screen->handleKey(Qt::Key_4, QStringLiteral("4"), Qt::NoModifier, false);
        QVERIFY(landsAt(2400));
        screen->handleKey(Qt::Key_N, QStringLiteral("n"), Qt::NoModifier, false);
        QVERIFY(landsAt(4000));
        // Chapter 3 began less than 3 s ago, so "previous" skips it and chapter 2 too.
        screen->handleKey(Qt::Key_P, QStringLiteral("p"), Qt::NoModifier, false);
        QVERIFY(landsAt(0));
        // 0 + 10 s is past the end of a 6 s song, so the skip lands on the duration; the skip back
        // from there lands on 0.
        screen->handleKey(Qt::Key_Right, QString(), Qt::NoModifier, false);
        QVERIFY(landsAt(screen->duration()));
        screen->handleKey(Qt::Key_Left, QString(), Qt::NoModifier, false);
        QVERIFY(landsAt(0));
        screen->handleKey(Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier, false);
        QTRY_VERIFY(player->playing());
    }

    // The end of the song moves the queue on once, however often the player
    // reports it; an empty queue leaves the screen at the end.
    void theEndOfTheSongMovesTheQueueOnce()
    {
        AudioScreenFixture app;
        const DownloadEntity first = songDownload();
        // A different download that uses the same file, so the second entry can play without
        // another song being made.
        const DownloadEntity second = renamed(songDownload(9), 9, first.filename);
        app.queue->setQueue({first, second});
        QVERIFY(app.openFresh(first, false));
        AudioPlayerScreenState* screen = app.screen();
        QVERIFY(screen->hasNext());
        QVERIFY(!screen->hasPrevious());
        // The end is reported by hand, twice, and the song was opened paused, so no real end of
        // playback can interfere.
        Q_EMIT screen->player()->completedChanged(true);
        Q_EMIT screen->player()->completedChanged(true);
        QTRY_VERIFY(app.screen() && app.screen() != screen);
        QCOMPARE(app.screen()->download().id, qint64(9));
        QCOMPARE(app.queue->currentIndex(), 1);
        // The finished song is marked as watched once, although its end came twice.
        QCOMPARE(app.watched, QList<qint64>{8});
        // The first screen was opened paused, yet the entry the queue moves on to starts by
        // itself.
        QTRY_VERIFY(app.screen()->player()->playing());

        AudioScreenFixture lone;
        QVERIFY(lone.openFresh(songDownload()));
        AudioPlayerScreenState* alone = lone.screen();
        Q_EMIT alone->player()->completedChanged(true);
        QTRY_COMPARE(lone.watched, QList<qint64>{8});
        // With nothing to move on to, the very same screen stays open, while the song is still
        // marked as watched.
        QCOMPARE(lone.screen(), alone);
    }

    // A video next in the queue closes the audio screen and opens the
    // video player on it.
    void skippingToAVideoOpensTheVideoPlayer()
    {
        AudioScreenFixture app;
        app.queue->setQueue({songDownload(), clipDownload()});
        QVERIFY(app.openFresh(songDownload()));
        AudioPlayerScreenState* screen = app.screen();
        QVERIFY(!screen->hasPrevious());
        // On the first entry the button for the previous one is hidden.
        QTRY_VERIFY(!app.item(QStringLiteral("audio_player_previous"))->isVisible());
        app.clickItem(QStringLiteral("audio_player_next"));
        QTRY_VERIFY(!app.host()->audioScreen());
        QTRY_VERIFY(app.host()->fullPlayer());
        QCOMPARE(app.host()->fullPlayerFileName(), clipDownload().filename);
        QTRY_VERIFY(app.host()->fullPlayer()->playing());
        // The surface passed from the song, 8, to the clip, 7.
        QCOMPARE(app.surfaceOwner(), std::make_pair(PlaybackSurfaceKind::expanded, QStringLiteral("7")));
    }
};

KORVEL_TEST_CLASS(TstAudioPlayerScreen);
#include "tst_audio_player_screen.moc"
