#include "core/errors/app_exception.h"
#include "features/player/data/mpv_player.h"
#include "features/player/presentation/mpv_video_item.h"
#include "features/shell/presentation/overlay_playback_host.h"
#include "player_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QSignalSpy>
#include <QTest>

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
    width: 320
    height: 180
    color: "black"
    property alias player: video.player
    MpvVideoItem { id: video; objectName: "video"; anchors.fill: parent }
}
)";

} // namespace

class TstMpvPlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(!playerClip().isEmpty(), "ffmpeg could not make the clip"); }

    void playsToTheEndOnce()
    {
        auto player = silentPlayer();
        QSignalSpy completions(player.get(), &HostPlayer::completedChanged);
        waitTask(player->open(playerClip()));
        QVERIFY(qAbs(player->durationMs() - 6000) <= 100);
        QVERIFY(!player->playing());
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
        QCOMPARE(player->volume(), 40.0);
        QCOMPARE(player->rate(), 1.5);
        QVERIFY(!player->playing());
    }

    void selectsTracksAndFallsBackToAutomatic()
    {
        auto player = silentPlayer();
        waitTask(player->open(playerClip()));
        QCOMPARE(player->audioTrackIds(), QStringList({"1", "2"}));
        QCOMPARE(player->subtitleTrackIds(), QStringList());
        QCOMPARE(player->audioTrack(), (PipTrack{QStringLiteral("1"), false}));
        QCOMPARE(player->subtitleTrack().id, QStringLiteral("no"));
        waitTask(player->selectAudioTrack(PipTrack{QStringLiteral("2"), false}));
        QTRY_COMPARE(player->audioTrack(), (PipTrack{QStringLiteral("2"), false}));
        // A remembered track the file does not have becomes automatic selection.
        waitTask(selectDesktopPipTracks(player, PipTrack{QStringLiteral("9"), false},
                                                    PipTrack{QStringLiteral("no"), false}));
        QTRY_COMPARE(player->audioTrack(), (PipTrack{QStringLiteral("1"), false}));
        waitTask(player->selectAudioTrack(PipTrack{QStringLiteral("no"), false}));
        QTRY_COMPARE(player->audioTrack().id, QStringLiteral("no"));
    }

    void refusesWhatItCannotPlay_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("not media") << QByteArray("just some words, not a video\n");
    }
    void refusesWhatItCannotPlay()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("clip.mp4"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        auto player = silentPlayer();
        const std::exception_ptr failure = failureOf(player->open(path));
        QVERIFY(failure);
        QVERIFY(errorText(failure).contains(path));
        // The player is still usable afterwards.
        waitTask(player->open(playerClip()));
        QVERIFY(player->durationMs() > 0);
    }

    // The window that owns a player can close while a file still opens: the
    // open ends with the player, it never waits on.
    void aPlayerDestroyedMidOpenEndsTheOpen()
    {
        auto player = silentPlayer();
        std::exception_ptr failure;
        bool ended = false;
        auto opening = [](QCoro::Task<> open, std::exception_ptr& failure, bool& ended) -> QCoro::Task<> {
            try {
                co_await std::move(open);
            } catch (...) {
                failure = std::current_exception();
            }
            ended = true;
        };
        auto running = opening(player->open(playerClip()), failure, ended);
        player.reset();
        QTRY_VERIFY(ended);
        QCOMPARE(errorText(failure), QStringLiteral("Player has been disposed"));
    }

    void aDisposedPlayerSaysSo()
    {
        auto player = silentPlayer();
        waitTask(player->open(playerClip()));
        player->dispose();
        QVERIFY(player->disposed());
        QVERIFY(!player->playing());
        try {
            (void)player->positionMs();
            QFAIL("a disposed player answered");
        } catch (const std::exception& error) {
            QVERIFY(isDisposedPlayerError(QString::fromUtf8(error.what())));
        }
        QVERIFY(failureOf(player->play()));
        player->dispose();
    }

    void theVideoItemDrawsFramesAndLetsGoOfADisposedPlayer()
    {
        auto player = silentPlayer();
        waitTask(player->open(playerClip()));
        waitTask(player->seek(1000));
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("Video.qml"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(videoView);
        out.close();
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setInitialProperties({{QStringLiteral("player"), QVariant::fromValue(player.get())}});
        view.setSource(QUrl::fromLocalFile(file));
        QVERIFY2(view.errors().isEmpty(), qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* video = qobject_cast<MpvVideoItem*>(findItem(view.rootObject(), QStringLiteral("video")));
        QVERIFY(video);
        QTRY_VERIFY(video->framesRendered() > 0);
        // The colour bars fill the middle row, letterboxed to 16:9.
        QTRY_VERIFY(colouredPixels(shoot(view, QStringLiteral("video_item"))) > 150);
        const int drawn = video->framesRendered();
        waitTask(player->play());
        QTRY_VERIFY(video->framesRendered() > drawn + 3);
        player->dispose();
        QTRY_COMPARE(colouredPixels(view.grabWindow()), 0);
    }
};

KORVEL_TEST_CLASS(TstMpvPlayer);
#include "tst_mpv_player.moc"
