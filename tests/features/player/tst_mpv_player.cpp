/*
 * Runs libmpv players on clips made with ffmpeg and checks what a caller sees from opening a file
 * to losing the player. Most methods take a fresh silentPlayer(), wait for open() through
 * waitTask, act, and then compare. State that libmpv reports through events is polled with the
 * QTRY macros, because it can arrive after the awaited call has ended. Methods share no player,
 * only the generated clips and one folder for view files, so a disposed or failed player does not
 * affect the next check.
 */
#include "core/errors/app_exception.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/playback_state/wiring/hardware_decode_push.h"
#include "features/playback_state/domain/player_manager.h"
#include "features/player/data/mpv_player.h"
#include "features/player/data/mpv_video_renderer.h"
#include "features/player/presentation/mpv_video_item.h"
#include "features/shell/presentation/overlay_playback_host.h"
#include "player_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QSignalSpy>
#include <QTest>

// A plugin in a static library is linked only if something refers to it. These lines are that
// reference; without them the import in videoView could not be resolved at run time.
Q_IMPORT_QML_PLUGIN(Korvel_PlayerPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)

using namespace korvel;
using namespace korvel::test;

namespace {

// A window showing one video item, as the players' views hold it.
const QByteArray videoView = R"(
import QtQuick
import Korvel.Player
Rectangle {
    width: 160
    height: 120
    color: "black"
    property alias player: video.player
    MpvVideoItem { id: video; objectName: "video"; anchors.fill: parent; sizesOutput: true }
}
)";

} // namespace

// QTest finds the private slots through the meta-object. It runs a slot ending in _data first and
// then its namesake once for each row, so each row builds its own player.
class TstMpvPlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure in initTestCase stops QTest from running the other methods, so a missing ffmpeg
    // shows up as one clear message and not as a failure in every method.
    void initTestCase() { QVERIFY2(!playerClip().isEmpty(), "ffmpeg could not make the clip"); }

    void playsToTheEndOnce_data()
    {
        QTest::addColumn<bool>("hardwareDecode");
        QTest::newRow("hardware decoding") << true;
        QTest::newRow("software decoding") << false;
    }
    // Completion is treated as an edge: one true signal at the end and one false signal after
    // moving away from it, with no repeats in between.
    void playsToTheEndOnce()
    {
        QFETCH(bool, hardwareDecode);
        auto player = silentPlayer(hardwareDecode);
        QCOMPARE(player->property("hwdec"), std::optional(hwdecValue(hardwareDecode)));
        // The spy is attached before the file opens, so a stray completion during open or seek
        // would also be counted and break the count of 1 below.
        QSignalSpy completions(player.get(), &HostPlayer::completedChanged);
        waitTask(player->open(playerClip()));
        // A duration from 5900 to 6100 ms passes, since the length stored in a file need not be
        // exactly the nominal six seconds.
        QVERIFY(qAbs(player->durationMs() - 6000) <= 100);
        QVERIFY(!player->playing());
        // Starting at 5000 leaves about one second of the six to play. The later check for a
        // position above 5000 then proves that playback moved, as the seek alone would give no
        // more than that.
        waitTask(player->seek(5000));
        waitTask(player->play());
        QVERIFY(player->playing());
        QTRY_VERIFY(player->positionMs() > 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player->completed(), 15000);
        QCOMPARE(completions.count(), 1);
        QCOMPARE(completions.first().first().toBool(), true);
        // The end holds the last frame, paused (the pause may arrive as its
        // own event just after the end's).
        QTRY_VERIFY(!player->playing());
        // Seeking back away from the end is the falling edge.
        waitTask(player->seek(500));
        // The false signal is waited for, because the end state may be cleared by an event after
        // the seek has ended.
        QTRY_COMPARE(completions.count(), 2);
        QCOMPARE(completions.last().first().toBool(), false);
    }

    void seeksAndSetsVolumeAndSpeed()
    {
        auto player = silentPlayer();
        waitTask(player->open(playerClip()));
        waitTask(player->seek(1200));
        QTRY_VERIFY(qAbs(player->positionMs() - 1200) <= 100);
        waitTask(player->setVolume(40));
        waitTask(player->setRate(1.5));
        // Volume and speed are read at once, without polling: when the awaited setters end, the
        // new values must already be the ones the player answers.
        QCOMPARE(player->volume(), 40.0);
        QCOMPARE(player->rate(), 1.5);
        // Neither the seek nor the new speed may start a player that was opened paused.
        QVERIFY(!player->playing());
    }

    void selectsTracksAndFallsBackToAutomatic()
    {
        auto player = silentPlayer();
        waitTask(player->open(playerClip()));
        // Track ids are libmpv's own numbers as text, counted from 1 for each kind of track. The
        // clip has two audio tracks and no subtitles; "no" is the id for a track that is switched
        // off.
        QCOMPARE(player->audioTrackIds(), QStringList({"1", "2"}));
        QCOMPARE(player->subtitleTrackIds(), QStringList());
        QCOMPARE(player->audioTrack(), (PipTrack{QStringLiteral("1"), false}));
        QCOMPARE(player->subtitleTrack().id, QStringLiteral("no"));
        waitTask(player->selectAudioTrack(PipTrack{QStringLiteral("2"), false}));
        QTRY_COMPARE(player->audioTrack(), (PipTrack{QStringLiteral("2"), false}));
        // A remembered track the file does not have becomes automatic selection.
        waitTask(selectDesktopPipTracks(player, PipTrack{QStringLiteral("9"), false},
                                                    PipTrack{QStringLiteral("no"), false}));
        // Track 9 is not among 1 and 2, so audio goes from 2 back to 1. Choosing 2 first is what
        // makes the fallback visible; from 1 nothing would change.
        QTRY_COMPARE(player->audioTrack(), (PipTrack{QStringLiteral("1"), false}));
        // "no" is a choice in its own right and must hold, unlike an id that is absent from the
        // file.
        waitTask(player->selectAudioTrack(PipTrack{QStringLiteral("no"), false}));
        QTRY_COMPARE(player->audioTrack().id, QStringLiteral("no"));
    }

    void refusesWhatItCannotPlay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QFile clip(playerClip());
        QByteArray head;
        if (clip.open(QIODevice::ReadOnly))
            head = clip.read(clip.size() / 3);
        QTest::newRow("missing file") << QStringLiteral("clip.mp4") << QByteArray() << false;
        QTest::newRow("empty file") << QStringLiteral("clip.mp4") << QByteArray() << true;
        QTest::newRow("text renamed .mkv") << QStringLiteral("clip.mkv") << QByteArray("just some words, not a video\n") << true;
        QTest::newRow("truncated") << QStringLiteral("clip.mkv") << head.left(200) << true;
        // The content is an HLS playlist that points to a network address. Opened as a local video
        // it has to be refused like the other rows, whatever its extension says.
        QTest::newRow("manifest renamed .mp4")
            << QStringLiteral("clip.mp4") << QByteArray("#EXTM3U\n#EXTINF:10,\nhttp://127.0.0.1:9/part.ts\n#EXT-X-ENDLIST\n") << true;
    }
    void refusesWhatItCannotPlay()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        // For the missing file nothing is written, so the path lies in a folder that exists while
        // the file itself does not.
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        auto player = silentPlayer();
        const std::exception_ptr failure = failureOf(player->open(path));
        // failureOf gives a null pointer when the call succeeds, so an open that wrongly works
        // stops here, before the message is read.
        QVERIFY(failure);
        QVERIFY(errorText(failure).contains(path));
        // The player is still usable afterwards.
        waitTask(player->open(playerClip()));
        QVERIFY(player->durationMs() > 0);
    }

    // The window that owns a player can close while a call still waits on
    // libmpv: the call ends with the player, it never waits on.
    void aPlayerDestroyedMidCallEndsTheCall_data()
    {
        QTest::addColumn<bool>("opening");
        QTest::newRow("open") << true;
        QTest::newRow("property write") << false;
    }

    void aPlayerDestroyedMidCallEndsTheCall()
    {
        QFETCH(bool, opening);
        auto player = silentPlayer();
        std::exception_ptr failure;
        bool ended = false;
        // The lambda captures nothing and takes the call as a parameter, because a coroutine keeps
        // its parameters in its own frame while captures stay in the lambda object. Taking the
        // call as auto lets one wrapper serve both open and setPropertyAsync.
        auto awaiting = [](auto call, std::exception_ptr& failure, bool& ended) -> QCoro::Task<> {
            try {
                (void)co_await std::move(call);
            } catch (...) {
                failure = std::current_exception();
            }
            ended = true;
        };
        // A QCoro task starts running as soon as it is created, so the call is already under way
        // when the player is dropped on the next line.
        auto running = opening ? awaiting(player->open(playerClip()), failure, ended)
                               : awaiting(player->setPropertyAsync("pause", "yes"), failure, ended);
        player.reset();
        QTRY_VERIFY(ended);
        QCOMPARE(errorText(failure), QStringLiteral("Player has been disposed"));
    }

    void everyPlayerIsSetUpAlike()
    {
        // These values are settings each new player must start with. 33554432 bytes are 32 MiB (32
        // x 1024 x 1024), and the "libmpv" video output hands frames to the program instead of
        // opening a window.
        auto player = silentPlayer();
        QCOMPARE(player->property("vo"), std::optional(QStringLiteral("libmpv")));
        QCOMPARE(player->property("hwdec"), std::optional(QStringLiteral("auto-safe")));
        QCOMPARE(player->property("demuxer-max-bytes"), std::optional(QStringLiteral("33554432")));
        QVERIFY(player->property("demuxer-lavf-o")->contains(QLatin1String("udp,rtp,tcp,tls,data,file,http,https,crypto")));
        QCOMPARE(player->property("osc"), std::optional(QStringLiteral("no")));
        // Nor does libmpv start its own scripts' Lua thread.
        QStringList threads;
        // Linux lists each thread of a process as a folder here, with its name in comm, cut to 15
        // characters; "mpv/lua script" has 14 and fits. A thread may end between listing and
        // reading, so a file that does not open is skipped.
        for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            if (name.open(QIODevice::ReadOnly))
                threads.append(QString::fromUtf8(name.readAll()).trimmed());
        }
        // Finding the core thread first proves that the listing works; otherwise an empty list
        // would pass the next check.
        QVERIFY(threads.contains(QStringLiteral("mpv/mpv core")));
        QVERIFY2(!threads.contains(QStringLiteral("mpv/lua script")), qPrintable(threads.join(u',')));
    }

    // Flipping the setting reaches the player that plays now, not only the
    // next one; a disposed player in the registry is skipped, not failed.
    void theDecodingSwitchReachesAPlayingPlayer()
    {
        MemoryStore preferences = makeMemoryStore();
        HardwareDecodeNotifier decoding(preferences.store);
        auto timers = std::make_shared<QtTimerSource>();
        PlayerManager registry(timers);
        pushHardwareDecodeChanges(decoding, registry, timers);
        auto player = silentPlayer();
        auto gone = silentPlayer();
        registry.registerPlayer(QStringLiteral("pip_video_1"), player);
        registry.registerPlayer(QStringLiteral("mini_audio_2"), gone);
        // Disposed after it was registered, so the registry still holds it when the switch is
        // flipped.
        gone->dispose();
        waitTask(player->open(playerClip()));
        waitTask(player->play());
        QCOMPARE(player->property("hwdec"), std::optional(QStringLiteral("auto-safe")));
        waitTask(decoding.set(false));
        QTRY_COMPARE(player->property("hwdec"), std::optional(QStringLiteral("no")));
        QVERIFY(player->playing());
        waitTask(decoding.set(true));
        // Switching back shows that the first push, which met a disposed player, did not end the
        // subscription.
        QTRY_COMPARE(player->property("hwdec"), std::optional(QStringLiteral("auto-safe")));
    }

    void itsStreamsFollowTheFile()
    {
        auto player = silentPlayer();
        // The spies have to exist before open(), since size and track signals can come while the
        // file loads and would otherwise be missed.
        QSignalSpy sizes(player.get(), &MpvPlayer::videoSizeChanged);
        QSignalSpy volumes(player.get(), &MpvPlayer::volumeChanged);
        QSignalSpy rates(player.get(), &MpvPlayer::rateChanged);
        QSignalSpy tracks(player.get(), &MpvPlayer::tracksChanged);
        waitTask(player->open(playerClip()));
        QTRY_COMPARE(player->videoSize(), QSize(160, 120));
        QVERIFY(!sizes.isEmpty());
        QTRY_VERIFY(!tracks.isEmpty());
        waitTask(player->setVolume(40));
        waitTask(player->setRate(1.5));
        // Only the last signal is compared, so earlier reports, such as the starting value, do no
        // harm.
        QTRY_VERIFY(!volumes.isEmpty() && volumes.last().first().toDouble() == 40.0);
        QTRY_VERIFY(!rates.isEmpty() && rates.last().first().toDouble() == 1.5);
    }

    // While a slider drags only the newest target waits behind the seek in
    // flight; the release lands exactly where it was let go.
    void aNewerSeekReplacesTheWaitingOne()
    {
        auto player = silentPlayer();
        waitTask(player->open(patternClip()));
        // The calls are not awaited and the event loop does not run between them: 1000 is in
        // flight, 2000 waits, 3000 takes its place, and 4000 takes the place of 3000.
        for (const qint64 target : {1000, 2000, 3000, 4000})
            player->seekKeyframe(target);
        // positionMs answers the newest target at once, while cachedPositionMs may lag and is
        // polled below. The last check makes sure the answer does not jump back once the two
        // agree.
        QCOMPARE(player->positionMs(), qint64(4000));
        waitTask(player->seek(4320));
        QCOMPARE(player->positionMs(), qint64(4320));
        QTRY_COMPARE(player->cachedPositionMs(), qint64(4320));
        QCOMPARE(player->positionMs(), qint64(4320));
    }

    void aDisposedPlayerSaysSo()
    {
        auto player = silentPlayer();
        waitTask(player->open(playerClip()));
        player->dispose();
        QVERIFY(player->disposed());
        // After disposal playing() still answers, with false, while positionMs() throws and play()
        // fails.
        QVERIFY(!player->playing());
        try {
            (void)player->positionMs();
            QFAIL("a disposed player answered");
        } catch (const std::exception& error) {
            QVERIFY(isDisposedPlayerError(QString::fromUtf8(error.what())));
        }
        QVERIFY(failureOf(player->play()));
        // A second dispose has to be harmless.
        player->dispose();
    }

    // On the path the environment asks for (software by default), the item
    // shows the frame ffmpeg decodes at that time, rendered at its size in
    // device pixels (half the clip's, so a scale of 1.5 renders more pixels).
    void theVideoItemShowsTheFrameAndLetsGoOfADisposedPlayer()
    {
        const QString path = qEnvironmentVariable("KORVEL_PLAYER_RENDER", QStringLiteral("software"));
        auto player = silentPlayer();
        waitTask(player->open(patternClip()));
        waitTask(player->seek(2000));
        QQuickView view;
        const QString file = writeView(QStringLiteral("Video.qml"));
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Initial properties must be set before setSource, which creates the root object. The view
        // gets a bare pointer and owns nothing; it is declared after the player and is therefore
        // destroyed before it.
        view.setInitialProperties({{QStringLiteral("player"), QVariant::fromValue(player.get())}});
        view.setSource(QUrl::fromLocalFile(file));
        QVERIFY2(view.errors().isEmpty(), qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* video = qobject_cast<MpvVideoItem*>(findItem(view.rootObject(), QStringLiteral("video")));
        QVERIFY(video);
        QCOMPARE(video->renderPath(), path);
        QTRY_VERIFY(video->framesRendered() > 0);
        // With a device pixel ratio of 1.5 the expected frame is 240 x 180.
        const QSize devicePixels = (QSizeF(160, 120) * view.effectiveDevicePixelRatio()).toSize();
        QTRY_COMPARE(player->videoController()->latestFrame().size, devicePixels);
        const QImage reference = referenceFrame(2.0);
        QVERIFY(!reference.isNull());
        double difference = 1;
        // The macro evaluates its expression again on each try, so each try takes a new picture,
        // and the last difference is left for the message.
        QTRY_VERIFY2((difference = meanDifference(shoot(view, QStringLiteral("video_item_") + path), reference)) < 0.03,
                     qPrintable(QString::number(difference)));
        const int drawn = video->framesRendered();
        waitTask(player->play());
        // More than three further frames show steady drawing, not one late repaint.
        QTRY_VERIFY(video->framesRendered() > drawn + 3);
        player->dispose();
        // Letting go of the player must leave only the black background, so no coloured pixel may
        // remain.
        QTRY_COMPARE(colouredPixels(view.grabWindow()), 0);
    }

    // Wider than any texture may be: the controller renders at most 8192 a side.
    void anOversizedVideoIsCapped()
    {
        QTemporaryDir folder;
        const QString wide = folder.filePath(QStringLiteral("wide.mkv"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                 "testsrc2=size=16384x32:rate=5", "-t", "1", "-c:v", "ffv1", wide});
        QVERIFY(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0);
        auto player = silentPlayer();
        waitTask(player->open(wide));
        QTRY_COMPARE(player->videoSize(), QSize(16384, 32));
        QTRY_VERIFY(player->videoController()->latestFrame().serial > 0);
        // Both sides shrink by the same factor: 16384 to 8192 is one half, so 32 becomes 16.
        // videoSize keeps the size of the source.
        QCOMPARE(player->videoController()->latestFrame().size, QSize(8192, 16));
    }

private:
    QTemporaryDir m_views;
    // The file is closed when this returns, so the view reads it whole. If it cannot be opened the
    // path is returned all the same, and loading the view reports the error.
    QString writeView(const QString& name)
    {
        const QString file = m_views.filePath(name);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(videoView);
        return file;
    }
};

KORVEL_TEST_CLASS(TstMpvPlayer);
#include "tst_mpv_player.moc"
