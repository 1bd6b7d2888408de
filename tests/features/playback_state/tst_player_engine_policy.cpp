/*
 * Covers the rules around starting and running a player: the choice of decoder, the stored
 * hardware decoding switch, the recognition of errors from a disposed player, and the time limit
 * on startup steps. Preferences live in a memory store whose backend can be told to refuse or fail
 * writes, and time moves only when a case advances a manual timer source, so no case waits for
 * real seconds. Small coroutines stand in for player calls that answer late or throw.
 */
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/playback_state/domain/player_safety.h"
#include "features/playback_state/domain/player_startup_guard.h"
#include "support/app_log_capture.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// Holds the timer source by reference, so the source must outlive the task, even one whose result
// nobody waits for.
QCoro::Task<int> answerAfter(TimerSource& timers, std::chrono::milliseconds delay, int value)
{
    auto waiting = timers.delay(delay);
    co_await std::move(waiting);
    co_return value;
}

QCoro::Task<> failWith(QString text)
{
    throw std::runtime_error(text.toStdString());
    // Never reached, but it makes this function a coroutine: the exception is then kept in the
    // task, where without it the call itself would throw.
    co_return;
}

} // namespace

class PlayerEnginePolicyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theDecoderFollowsBothSwitches_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<bool>("output");
        QTest::addColumn<QString>("hwdec");
        // Hardware decoding needs both switches; turning either off gives "no".
        QTest::newRow("both on") << true << true << QStringLiteral("auto-safe");
        QTest::newRow("software output") << true << false << QStringLiteral("no");
        QTest::newRow("decoding off") << false << true << QStringLiteral("no");
        QTest::newRow("both off") << false << false << QStringLiteral("no");
    }
    void theDecoderFollowsBothSwitches()
    {
        QFETCH(bool, decode);
        QFETCH(bool, output);
        QFETCH(QString, hwdec);
        const VideoControllerConfiguration configuration = createVideoControllerConfiguration(decode, output);
        QCOMPARE(configuration.hwdec, std::optional(hwdec));
        QCOMPARE(configuration.hardwareAcceleratedOutput, output);
        QCOMPARE(configuration.scale, 1.0);
    }

    void theSwitchIsOnUntilTurnedOff()
    {
        MemoryStore preferences = makeMemoryStore();
        HardwareDecodeNotifier notifier(preferences.store);
        QVERIFY(notifier.state());
        waitTask(notifier.set(false));
        QVERIFY(!notifier.state());
        QCOMPARE(preferences.store->getBool(HardwareDecodeNotifier::key), std::optional(false));
        // A second notifier on the same store starts switched off, so the value is read back from
        // the store and not only held in memory.
        QVERIFY(!HardwareDecodeNotifier(preferences.store).state());
        waitTask(notifier.reset());
        QVERIFY(notifier.state());
        // Reset removes the key instead of writing true; the switch is on because that is the
        // default without a stored value.
        QVERIFY(!preferences.store->containsKey(HardwareDecodeNotifier::key));
    }

    // A refused reset shows what the store still holds and says why it failed.
    void aRefusedResetKeepsTheStoredSwitch()
    {
        // Starts from a stored false, so that a reset wrongly shown as done would be visible as
        // true.
        MemoryStore preferences = makeMemoryStore({{HardwareDecodeNotifier::key, flag(false)}});
        HardwareDecodeNotifier notifier(preferences.store);
        preferences.backend->setRefuseWrites(true);
        const std::exception_ptr failure = failureOf(notifier.reset());
        QCOMPARE(errorText(failure), QStringLiteral("Storage refused the hardware decode reset"));
        QVERIFY(!notifier.state());
    }

    // The switch moves only once the store holds the value.
    void anUnwrittenSwitchStaysPut_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("write fails") << true;
        QTest::newRow("store refuses") << false;
    }
    void anUnwrittenSwitchStaysPut()
    {
        QFETCH(bool, fail);
        MemoryStore preferences = makeMemoryStore();
        HardwareDecodeNotifier notifier(preferences.store);
        // A failed write reaches the caller as an exception, while a refused one ends without any.
        // The switch stays on in both cases.
        if (fail) {
            preferences.backend->setFailWrites(true);
            QVERIFY(failureOf(notifier.set(false)));
        } else {
            preferences.backend->setRefuseWrites(true);
            waitTask(notifier.set(false));
        }
        QVERIFY(notifier.state());
    }

    void disposedPlayerErrorsAreRecognised_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("disposed");
        QTest::newRow("bracketed, with a kind before it") << QStringLiteral("StateError: [Player] has been disposed") << true;
        QTest::newRow("plain") << QStringLiteral("Player has been disposed") << true;
        // Mentioning the player is not enough; the text has to say that it was disposed.
        QTest::newRow("another player error") << QStringLiteral("The player refused pause: property unavailable") << false;
    }
    void disposedPlayerErrorsAreRecognised()
    {
        QFETCH(QString, text);
        QFETCH(bool, disposed);
        QCOMPARE(isDisposedPlayerError(text), disposed);
        QCOMPARE(isDisposedPlayerError(std::make_exception_ptr(std::runtime_error(text.toStdString()))), disposed);
        // A null exception pointer means no error and must not count as a disposed player.
        QVERIFY(!isDisposedPlayerError(std::exception_ptr()));
    }

    void safeCallSwallowsOnlyADisposedPlayer()
    {
        AppLogCapture log;
        QObject context;
        safeCall(failWith(QStringLiteral("StateError: Player has been disposed")), &context);
        QVERIFY(!log.text().contains(QLatin1String("disposed")));
        safeCall(failWith(QStringLiteral("boom")), &context);
        // Polls while running the event loop, since the log entry may arrive after the call has
        // returned.
        QTRY_VERIFY(log.text().contains(QLatin1String("boom")));
    }

    void aStartupStepHasItsTimeLimit()
    {
        auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        const auto limit = std::chrono::milliseconds(12000);
        auto inTime = guardPlayerStartupStep(*timers, answerAfter(*timers, std::chrono::milliseconds(100), 7),
                                             QStringLiteral("open"), limit);
        // Time must be advanced before waiting, as nothing else moves the manual clock. At 100 ms
        // the step answers, well inside the 12000 ms limit.
        timers->advance(std::chrono::milliseconds(100));
        QCOMPARE(waitTask(std::move(inTime)), 7);

        auto late = guardPlayerStartupStep(*timers, answerAfter(*timers, std::chrono::seconds(20), 7),
                                           QStringLiteral("open"), limit);
        // Moves exactly to the limit, which is enough to time out; the step itself needs 20
        // seconds and is still waiting.
        timers->advance(limit);
        const std::exception_ptr failure = failureOf(std::move(late));
        QCOMPARE(errorText(failure), QStringLiteral("PlayerStartupTimeout(stage: open, timeout: 12000ms)"));
        // The step itself runs on to its end, unobserved.
        timers->advance(std::chrono::seconds(20));
    }
};

KORVEL_TEST_CLASS(PlayerEnginePolicyTest);
#include "tst_player_engine_policy.moc"
