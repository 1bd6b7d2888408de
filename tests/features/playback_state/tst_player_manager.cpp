/*
 * Drives a PlayerManager with fake players and checks which of them it pauses, disposes or
 * forgets, and in what order. The fakes write their calls into one shared list, so comparing that
 * list checks the calls and their sequence together. A pause the registry starts by itself,
 * because another player began, runs detached, so a test settles the event loop before it reads
 * the log; a task the registry returns is waited on instead. The delay before a background player
 * is disposed runs on timers moved by hand, so no real minutes pass.
 */
#include "fake_pip_player.h"
#include "features/playback_state/domain/player_manager.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A registry on timers the test moves, with players that log into one list.
struct RegistryFixture {
    // Comes before the registry so that it is destroyed after it: the fakes the registry still
    // holds write here through a plain pointer.
    QStringList log;
    // Has to stand above the registry, whose initialiser uses it.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    PlayerManager registry{timers};

    // The test and the registry share the returned player, so a test can start it or make it fail.
    // The name given here is what the log shows, even after the player moves to another id.
    std::shared_ptr<FakePipPlayer> add(const QString& id)
    {
        auto player = std::make_shared<FakePipPlayer>(id, &log);
        registry.registerPlayer(id, player);
        return player;
    }
    // Lets detached pauses run.
    void settle() { QCoreApplication::processEvents(); }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus _data supplies its
// rows. As Q_OBJECT stands in a .cpp here, the moc output has to be included at the end.
class PlayerManagerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theFamiliesAreKnownByPrefix_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("audio");
        QTest::newRow("video screen") << QStringLiteral("video_4") << true << false;
        QTest::newRow("panel video") << QStringLiteral("panel_video_4") << true << false;
        QTest::newRow("floating video") << QStringLiteral("pip_video_4") << true << false;
        QTest::newRow("mini video") << QStringLiteral("mini_video_4") << true << false;
        QTest::newRow("audio screen") << QStringLiteral("audio_4") << false << true;
        QTest::newRow("panel audio") << QStringLiteral("panel_audio_4") << false << true;
        QTest::newRow("mini audio") << QStringLiteral("mini_audio_4") << false << true;
        // An id with neither family's prefix belongs to no surface, which later makes such a
        // player open to disposal in the background.
        QTest::newRow("studio preview") << QStringLiteral("studio_4") << false << false;
    }
    void theFamiliesAreKnownByPrefix()
    {
        QFETCH(QString, id);
        QFETCH(bool, video);
        QFETCH(bool, audio);
        QCOMPARE(PlayerManager::isVideoPlayer(id), video);
        QCOMPARE(PlayerManager::isAudioPlayer(id), audio);
        // For these rows, being owned by a surface is the same as being video or audio, so a new
        // family has to be known to this check too.
        QCOMPARE(PlayerManager::isSurfaceOwnedPlayer(id), video || audio);
    }

    // Only one plays: the one playing before is paused once.
    void aStartingPlayerPausesThePreviousOne()
    {
        RegistryFixture f;
        const auto a = f.add(QStringLiteral("video_1"));
        // Registering the very same player under its own id must not count as a replacement: that
        // would log a dispose, and a second listener could log a second pause.
        f.registry.registerPlayer(QStringLiteral("video_1"), a);
        const auto b = f.add(QStringLiteral("audio_2"));
        QCOMPARE(f.registry.ids(), (QStringList{"video_1", "audio_2"}));
        a->startPlaying();
        b->startPlaying();
        f.settle();
        QCOMPARE(f.log, QStringList{"video_1 pause"});
        QCOMPARE(f.registry.currentPlayer(), std::shared_ptr<PipPlayer>(b));
    }

    // A previous player that was disposed behind the registry's back is forgotten, not disposed.
    void aPauseRefusedByADisposedPlayerForgetsIt()
    {
        RegistryFixture f;
        const auto a = f.add(QStringLiteral("video_1"));
        const auto b = f.add(QStringLiteral("video_2"));
        a->startPlaying();
        // Set after a has started, so that the pause sent to it when b starts is the call that
        // fails, with this text.
        a->pauseFailure = QStringLiteral("StateError: Player has been disposed");
        b->startPlaying();
        f.settle();
        QCOMPARE(f.registry.ids(), QStringList{"video_2"});
        QVERIFY(!a->isDisposed);
        QCOMPARE(f.registry.currentPlayer(), std::shared_ptr<PipPlayer>(b));
    }

    // The old player is disposed inside the second registration itself, so the log is read without
    // settling.
    void replacingAnIdDisposesTheOldPlayerAndStopsListening()
    {
        RegistryFixture f;
        const auto first = f.add(QStringLiteral("video_1"));
        const auto second = f.add(QStringLiteral("video_1"));
        QCOMPARE(f.log, QStringList{"video_1 dispose"});
        QCOMPARE(f.registry.playerById(QStringLiteral("video_1")), std::shared_ptr<PipPlayer>(second));
        // The test still holds the replaced player and can start it. The registry no longer hears
        // it, so no current player appears.
        first->startPlaying();
        QVERIFY(!f.registry.currentPlayer());
    }

    // The third argument names the player the caller believes is registered, and a mismatch leaves
    // the entry alone. A surface that closes late therefore cannot remove the player that has
    // taken over its id.
    void unregisteringHandsOnOrDisposes()
    {
        RegistryFixture f;
        const auto a = f.add(QStringLiteral("video_1"));
        const auto stale = std::make_shared<FakePipPlayer>(QStringLiteral("stale"), &f.log);
        // Both calls ask for disposal and neither has an effect: the first names another player,
        // the second an id that is not registered.
        f.registry.unregisterPlayer(QStringLiteral("video_1"), true, stale.get());
        f.registry.unregisterPlayer(QStringLiteral("video_9"), true, a.get());
        QCOMPARE(f.registry.playerById(QStringLiteral("video_1")), std::shared_ptr<PipPlayer>(a));
        // A hand-off: the same player moves on to the floating video, still alive.
        f.registry.unregisterPlayer(QStringLiteral("video_1"), false, a.get());
        f.registry.registerPlayer(QStringLiteral("pip_video_1"), a);
        QVERIFY(f.log.isEmpty());
        // With the id alone, the player is disposed. The log says video_1 because the fake keeps
        // its first name.
        f.registry.unregisterPlayer(QStringLiteral("pip_video_1"));
        QCOMPARE(f.log, QStringList{"video_1 dispose"});
        QVERIFY(f.registry.ids().isEmpty());
    }

    // The floating video plays on in both rows. With background audio on, the video screen and the
    // mini audio are spared too, and the panel video alone is paused.
    void blurPausesByTheBackgroundAudioRule_data()
    {
        QTest::addColumn<bool>("backgroundAudio");
        QTest::addColumn<QStringList>("paused");
        QTest::newRow("background audio on") << true << QStringList{"panel_video_1 pause"};
        QTest::newRow("background audio off")
            << false << QStringList{"video_2 pause", "panel_video_1 pause", "mini_audio_4 pause"};
    }
    void blurPausesByTheBackgroundAudioRule()
    {
        QFETCH(bool, backgroundAudio);
        QFETCH(QStringList, paused);
        RegistryFixture f;
        // Starting these in turn makes the registry pause the one before, so those entries are
        // settled and cleared first. The blur then pauses video_2 and panel_video_1 again, though
        // they were already told to pause.
        for (const char* id : {"video_2", "panel_video_1", "pip_video_3", "mini_audio_4"})
            f.add(QString::fromLatin1(id))->startPlaying();
        f.settle();
        f.log.clear();
        f.registry.setBackgroundAudio(backgroundAudio);
        waitTask(f.registry.onWindowBlurred());
        QCOMPARE(f.log, paused);
    }

    // Only a player outside the surfaces' families is disposed after five
    // minutes paused in the background; focus or playing again spares it.
    void onlyUnownedPausedPlayersAreDisposedInTheBackground()
    {
        RegistryFixture f;
        const auto screen = f.add(QStringLiteral("video_1"));
        const auto preview = f.add(QStringLiteral("preview_1"));
        waitTask(f.registry.onWindowBlurred());
        // One second short of the five minutes, so both players are still there.
        f.timers->advance(std::chrono::seconds(299));
        QCOMPARE(f.registry.ids().size(), 2);
        f.registry.onWindowFocused();
        // Reaches 309 seconds since the blur, past the first deadline, which shows that gaining
        // focus called the disposal off.
        f.timers->advance(std::chrono::seconds(10));
        QCOMPARE(f.registry.ids().size(), 2);

        waitTask(f.registry.onWindowBlurred());
        // Playing stops the count even though the window stays in the background, so 400 seconds
        // change nothing.
        preview->startPlaying();
        f.timers->advance(std::chrono::seconds(400));
        QCOMPARE(f.registry.ids().size(), 2);
        // The pause starts a fresh count of five minutes without another blur, and it runs out at
        // exactly 300 seconds.
        waitTask(preview->pause());
        f.timers->advance(std::chrono::seconds(300));
        QCOMPARE(f.registry.ids(), QStringList{"video_1"});
        QVERIFY(preview->isDisposed);
        QVERIFY(!screen->isDisposed);
    }

    void suspendPausesVideoPlayersOnly()
    {
        RegistryFixture f;
        f.add(QStringLiteral("mini_audio_1"))->startPlaying();
        waitTask(f.registry.pauseVideoPlayers());
        QVERIFY(f.log.isEmpty());
        // Starting the video pauses the mini audio, so that entry is cleared before the second
        // call is measured.
        const auto video = f.add(QStringLiteral("pip_video_2"));
        video->startPlaying();
        f.settle();
        f.log.clear();
        waitTask(f.registry.pauseVideoPlayers());
        QCOMPARE(f.log, QStringList{"pip_video_2 pause"});
        // Pausing the player that was current also leaves the registry without a current one.
        QVERIFY(!f.registry.currentPlayer());
    }

    void disposeAllLeavesAFreshRegistry()
    {
        RegistryFixture f;
        f.add(QStringLiteral("video_1"))->startPlaying();
        // Not started, yet disposed like the other, in order of registration.
        f.add(QStringLiteral("audio_2"));
        f.registry.disposeAll();
        QCOMPARE(f.log, (QStringList{"video_1 dispose", "audio_2 dispose"}));
        QVERIFY(f.registry.ids().isEmpty() && !f.registry.currentPlayer());
        // The registry stays usable: an id from before can be taken again, and the new player is
        // listened to.
        const auto again = f.add(QStringLiteral("video_1"));
        again->startPlaying();
        QCOMPARE(f.registry.currentPlayer(), std::shared_ptr<PipPlayer>(again));
    }
};

KORVEL_TEST_CLASS(PlayerManagerTest);
#include "tst_player_manager.moc"
