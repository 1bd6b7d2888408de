/*
 * Checks three timer-driven helpers in virtual time: a retry scheduler with growing delays, a
 * watchdog that fires when post-processing sits idle, and a debounce with an upper bound on its
 * wait. A manual timer source drives them; advancing it runs the callbacks that fall due and moves
 * the clock it shares with the test. Callbacks note the elapsed seconds, so the cases compare
 * exact firing times.
 */
#include "features/download_runtime/domain/runtime/post_processing_watchdog.h"
#include "features/download_runtime/domain/runtime/retry_scheduler_service.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;
using korvel::test::ManualClock;
using korvel::test::ManualTimerSource;

namespace {

// `timers` and `start` are initialised from `clock`, so it has to stay first. Tests advance
// `timers`, not `clock`, so a callback that reads `elapsedSeconds` sees the moment it was due, not
// the end of the advance.
struct VirtualTime {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    Instant start = clock->now();
    qint64 elapsedSeconds() const { return std::chrono::duration_cast<std::chrono::seconds>(clock->now() - start).count(); }
};

} // namespace

class RetrySchedulerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // -1 stands for a value not given, or in `expectedSeconds` for no retry. The delay doubles
    // from 30 s: 30, 60, 120. A minimum raises it (30 to 90) but doesn't lower it (120 stays over
    // 90), while an exact delay replaces it even when shorter. A retry count of 3 has used up the
    // three retries and is refused.
    void delays_data()
    {
        QTest::addColumn<int>("retryCount");
        QTest::addColumn<int>("exactSeconds");
        QTest::addColumn<int>("minimumSeconds");
        QTest::addColumn<int>("expectedSeconds");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("first") << 0 << -1 << -1 << 30 << "⏳ [Retry] Scheduling download 7 retry 1/3 in 30s";
        QTest::newRow("second") << 1 << -1 << -1 << 60 << "⏳ [Retry] Scheduling download 7 retry 2/3 in 60s";
        QTest::newRow("third") << 2 << -1 << -1 << 120 << "⏳ [Retry] Scheduling download 7 retry 3/3 in 120s";
        QTest::newRow("minimum wins") << 0 << -1 << 90 << 90 << "⏳ [Retry] Scheduling download 7 retry 1/3 in 90s";
        QTest::newRow("back-off wins") << 2 << -1 << 90 << 120 << "⏳ [Retry] Scheduling download 7 retry 3/3 in 120s";
        QTest::newRow("exact shorter") << 2 << 10 << -1 << 10 << "⏳ [Retry] Scheduling download 7 retry 3/3 in 10s";
        QTest::newRow("ceiling") << 3 << -1 << -1 << -1 << "⚠️ [Retry] Download 7 exceeded max retries (3)";
    }
    void delays()
    {
        QFETCH(int, retryCount);
        QFETCH(int, exactSeconds);
        QFETCH(int, minimumSeconds);
        QFETCH(int, expectedSeconds);
        QFETCH(QString, logLine);
        VirtualTime time;
        QStringList lines;
        RetrySchedulerService scheduler(time.timers, [&](LogLevel, const QString& line) { lines << line; });
        std::optional<qint64> firedAt;
        // Turns the -1 of the rows into an empty optional.
        const auto opt = [](int s) { return s < 0 ? std::optional<Microseconds>() : std::optional<Microseconds>(std::chrono::seconds(s)); };
        scheduler.scheduleRetry(retryCount, 7, [&](qint64 id) {
            QCOMPARE(id, 7);
            // The entry is already gone when the callback runs, which leaves room for a new retry
            // of the same id from inside it.
            QVERIFY(!scheduler.hasPendingRetry(7));
            firedAt = time.elapsedSeconds();
        }, opt(exactSeconds), opt(minimumSeconds));
        // One line is logged at the call itself, before time moves; a refused retry logs its
        // refusal instead.
        QCOMPARE(lines, QStringList{logLine});
        QCOMPARE(scheduler.hasPendingRetry(7), expectedSeconds >= 0);
        time.timers->advance(1h);
        QCOMPARE(firedAt, expectedSeconds < 0 ? std::optional<qint64>() : std::optional<qint64>(expectedSeconds));
    }

    void rescheduleKeepsOnlyTheLastAndCancelsStopCallbacks()
    {
        VirtualTime time;
        RetrySchedulerService scheduler(time.timers);
        QList<qint64> fired;
        const auto record = [&](qint64 id) { fired << id; };
        scheduler.scheduleRetry(0, 1, record);
        // Replaces the 30 s retry of download 1 with one at 60 s, as an id has at most one
        // pending.
        scheduler.scheduleRetry(1, 1, record);
        scheduler.scheduleRetry(0, 2, record);
        scheduler.scheduleRetry(0, 3, record);
        scheduler.cancelRetry(2);
        // Cancelling an id with nothing pending does nothing.
        scheduler.cancelRetry(99);
        time.timers->advance(45s);
        QCOMPARE(fired, QList<qint64>{3});
        time.timers->advance(30s);
        // 75 s in, download 1 has fired once, at its second delay. The outer parentheses keep the
        // macro from splitting its argument at the comma in the braces.
        QCOMPARE(fired, (QList<qint64>{3, 1}));
        scheduler.scheduleRetry(0, 4, record);
        scheduler.scheduleRetry(0, 5, record);
        scheduler.cancelAll();
        QVERIFY(!scheduler.hasPendingRetry(4) && !scheduler.hasPendingRetry(5));
        time.timers->advance(1h);
        QCOMPARE(fired.size(), 2);
    }

    void callbackMayScheduleTheNextRetry()
    {
        VirtualTime time;
        RetrySchedulerService scheduler(time.timers);
        QList<qint64> at;
        // A `std::function` and not `auto`, as the lambda names itself.
        std::function<void(qint64)> again = [&](qint64 id) {
            at << time.elapsedSeconds();
            // The number of runs so far is the next retry count: the first run is at 30, the
            // second 60 s later at 90, the third 120 s later at 210. The third passes 3, which is
            // refused, and so the chain ends.
            scheduler.scheduleRetry(int(at.size()), id, again);
        };
        scheduler.scheduleRetry(0, 9, again);
        time.timers->advance(1h);
        QCOMPARE(at, (QList<qint64>{30, 90, 210}));
    }
};

class PostProcessingWatchdogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timesOut_data()
    {
        QTest::addColumn<QString>("progress");
        QTest::addColumn<qint64>("firesAt");
        // Qt Test wants the column's exact type, and a plain 30 would be an `int`, hence the
        // casts.
        QTest::newRow("no progress") << "none" << qint64(30);
        // The report counts as progress when first seen, 5 s in, and not again, so the 30 s run
        // from there and end at 35.
        QTest::newRow("one unchanging report") << "fixed" << qint64(35);
        QTest::newRow("progress every tick") << "moving" << qint64(-1);
    }
    void timesOut()
    {
        QFETCH(QString, progress);
        QFETCH(qint64, firesAt);
        VirtualTime time;
        QList<qint64> fired;
        // Stays empty for the row without progress; the watchdog then measures from its start.
        std::function<std::optional<Instant>()> progressTime;
        if (progress == QLatin1String("fixed"))
            progressTime = [&] { return std::optional<Instant>(time.start); };
        else if (progress == QLatin1String("moving"))
            progressTime = [&] { return std::optional<Instant>(time.clock->now()); };
        PostProcessingWatchdog watchdog(*time.timers, 30s, [] { return false; },
                                        [&] { fired << time.elapsedSeconds(); }, progressTime);
        time.timers->advance(10min);
        // A single entry after 10 minutes also shows that the watchdog fires once and then stops.
        QCOMPARE(fired, firesAt < 0 ? QList<qint64>{} : QList<qint64>{firesAt});
    }

    void queuedTimeIsNotIdleAndThrowingFunctionsAreAbsorbed()
    {
        VirtualTime time;
        bool queued = false;
        QList<qint64> fired;
        PostProcessingWatchdog watchdog(
            *time.timers, 30s,
            [&] {
                // A gate that throws counts as not queued. If these 5 s went uncharged, the
                // watchdog would fire at 635 instead of 630.
                if (time.elapsedSeconds() == 5)
                    throw std::runtime_error("gate gone");
                return queued;
            },
            [&] { fired << time.elapsedSeconds(); }, [] () -> std::optional<Instant> { throw std::runtime_error("x"); });
        time.timers->advance(10s); // 10 s charged
        queued = true;
        time.timers->advance(10min);
        QVERIFY(fired.isEmpty());
        queued = false;
        // 10 s before the queue and these 20 s after it make the 30; the 600 s between are not
        // charged. The progress function throws on each call, which counts as no progress.
        time.timers->advance(20s);
        QCOMPARE(fired, QList<qint64>{610 + 20});
    }

    void cancelStopsIt()
    {
        VirtualTime time;
        bool fired = false;
        PostProcessingWatchdog watchdog(*time.timers, 30s, [] { return false; }, [&] { fired = true; });
        // 5 s short of the limit, so without the cancel the watchdog would fire within the hour
        // that follows.
        time.timers->advance(25s);
        watchdog.cancel();
        time.timers->advance(1h);
        QVERIFY(!fired);
    }

    // One trigger gives one run, 30 s later, and no repeat in the rest of the 5 minutes.
    void debounceRunsOnceAfterQuiet()
    {
        VirtualTime time;
        QList<qint64> runs;
        BoundedDebounce debounce(*time.timers, 30s, 120s, [&] { runs << time.elapsedSeconds(); });
        debounce.trigger();
        time.timers->advance(5min);
        QCOMPARE(runs, QList<qint64>{30});
    }

    void debounceIsBoundedUnderEndlessTriggers()
    {
        VirtualTime time;
        QList<qint64> runs;
        BoundedDebounce debounce(*time.timers, 30s, 120s, [&] { runs << time.elapsedSeconds(); });
        // 31 triggers from 0 to 300 s, 10 s apart, so 30 s of quiet don't occur inside the loop.
        // The trigger at 120 comes after the run forced at 120 and opens the next window.
        for (int i = 0; i <= 30; ++i) {
            debounce.trigger();
            time.timers->advance(10s);
        }
        time.timers->advance(5min);
        // Forced at 120 and 240 (120 s after the first trigger after each forced run), then quiet after 300.
        QCOMPARE(runs, (QList<qint64>{120, 240, 330}));

        // Cancelling drops the pending run but leaves the debounce usable: the trigger after it
        // gives its one run.
        runs.clear();
        debounce.trigger();
        debounce.cancel();
        time.timers->advance(5min);
        QVERIFY(runs.isEmpty());
        debounce.trigger();
        time.timers->advance(5min);
        QCOMPARE(runs.size(), 1);
    }
};

KORVEL_TEST_CLASS(RetrySchedulerTest);
KORVEL_TEST_CLASS(PostProcessingWatchdogTest);
#include "tst_retry_and_debounce.moc"
