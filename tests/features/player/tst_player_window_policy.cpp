/*
 * Checks what a change of window focus does to registered players, using fakes that write their
 * calls to one shared log. The policy gets the background audio setting and acts through the
 * registry, so the log shows which players it reached.
 */
#include "../playback_state/fake_pip_player.h"
#include "features/playback_state/domain/player_manager.h"
#include "features/player/presentation/player_window_policy.h"
#include "player_port_fakes.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class PlayerWindowPolicyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With background audio off, leaving the window pauses the audio mini
    // player and leaves the floating video playing.
    void blurFollowsTheBackgroundAudioSetting_data()
    {
        QTest::addColumn<bool>("backgroundAudio");
        QTest::addColumn<QStringList>("paused");
        QTest::newRow("background audio off") << false << QStringList{"mini_audio_2 pause"};
        QTest::newRow("background audio on") << true << QStringList{};
    }
    void blurFollowsTheBackgroundAudioSetting()
    {
        QFETCH(bool, backgroundAudio);
        QFETCH(QStringList, paused);
        QStringList log;
        // The timers hang on a manual clock that this test does not move, so elapsed time cannot
        // add entries to the log.
        auto registry = std::make_shared<PlayerManager>(std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>()));
        PlayerWindowPolicy policy(registry, std::make_shared<FixedBackgroundAudio>(backgroundAudio), unconnectedDisplaySleep());
        auto video = std::make_shared<FakePipPlayer>(QStringLiteral("pip_video_1"), &log);
        auto audio = std::make_shared<FakePipPlayer>(QStringLiteral("mini_audio_2"), &log);
        registry->registerPlayer(QStringLiteral("pip_video_1"), video);
        registry->registerPlayer(QStringLiteral("mini_audio_2"), audio);
        policy.onActiveChanged(false);
        // The comparison is retried while events are processed, so a pause that arrives later
        // still counts.
        QTRY_COMPARE(log, paused);
        // The registry has to end up with the same setting as the policy was given.
        QCOMPARE(registry->backgroundAudio(), backgroundAudio);
        policy.onActiveChanged(true);
        // The players are disposed of after the log was compared, so whatever this adds to it
        // cannot affect the result.
        registry->disposeAll();
    }
};

KORVEL_TEST_CLASS(PlayerWindowPolicyTest);
#include "tst_player_window_policy.moc"
