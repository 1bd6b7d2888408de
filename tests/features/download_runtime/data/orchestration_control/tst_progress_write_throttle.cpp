#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>
#include <vector>

using namespace korvel;
using namespace std::chrono_literals;
using korvel::test::ManualClock;
using korvel::test::ManualTimerSource;

namespace {

struct Written {
    qint64 row = 0;
    Instant start;
    Instant end;
};

struct Throttled {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<ProgressWriteThrottle> throttle = std::make_shared<ProgressWriteThrottle>(clock, timers);
    std::vector<Written> writes;
    std::vector<QCoro::Task<bool>> samples;
    std::vector<QCoro::Task<>> finals;

    // A write that the database takes `takes` to finish, as a queued one does.
    ProgressWriteThrottle::Write write(qint64 row, Microseconds takes = 0us) {
        return [this, row, takes]() -> QCoro::Task<> {
            const Instant start = clock->now();
            if (takes > 0us)
                co_await timers->delay(takes);
            writes.push_back({row, start, clock->now()});
        };
    }

    void sample(qint64 row, Microseconds takes = 0us) { samples.push_back(throttle->writeIfDue(row, write(row, takes))); }

    // The shortest time from the end of one write of `row` to the start of its next.
    Microseconds shortestGap(qint64 row) const {
        Microseconds shortest = Microseconds::max();
        std::optional<Instant> lastEnd;
        for (const Written& written : writes) {
            if (written.row != row)
                continue;
            if (lastEnd)
                shortest = std::min(shortest, std::chrono::duration_cast<Microseconds>(written.start - *lastEnd));
            lastEnd = written.end;
        }
        return shortest;
    }
    int countOf(qint64 row) const {
        return int(std::count_if(writes.begin(), writes.end(), [row](const Written& w) { return w.row == row; }));
    }
};

} // namespace

class ProgressWriteThrottleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The yt-dlp run samples at its own pace, the direct transfer's poll
    // every 500 ms; a write may wait in the database's queue. Whatever the
    // mix, one row never takes two writes within a second.
    void twoWritersOfOneRowShareTheSecond_data() {
        QTest::addColumn<int>("ytdlpEveryMs");
        QTest::addColumn<int>("pollEveryMs");
        QTest::addColumn<int>("writeTakesMs");
        QTest::newRow("quick writes") << 130 << 500 << 0;
        QTest::newRow("queued writes") << 70 << 500 << 160;
        QTest::newRow("a write longer than the poll") << 250 << 500 << 700;
        QTest::newRow("both at the same instants") << 500 << 500 << 40;
    }
    void twoWritersOfOneRowShareTheSecond() {
        QFETCH(int, ytdlpEveryMs);
        QFETCH(int, pollEveryMs);
        QFETCH(int, writeTakesMs);
        Throttled t;
        const Microseconds takes = std::chrono::milliseconds(writeTakesMs);
        auto ytdlp = t.timers->periodic(std::chrono::milliseconds(ytdlpEveryMs), [&] { t.sample(7, takes); });
        auto poll = t.timers->periodic(std::chrono::milliseconds(pollEveryMs), [&] { t.sample(7, takes); });
        for (int step = 0; step < 2000; ++step)
            t.timers->advance(10ms);

        QVERIFY2(t.shortestGap(7) >= ProgressWriteThrottle::kInterval,
                 qPrintable(QStringLiteral("%1 µs").arg(t.shortestGap(7).count())));
        // 20 s of samples: the throttle keeps the row current, too.
        const int most = 20000 / (1000 + writeTakesMs + std::max(ytdlpEveryMs, pollEveryMs));
        QVERIFY2(t.countOf(7) >= most - 1, qPrintable(QString::number(t.countOf(7))));
        // The samples stop and the writes still under way end, as a download's do.
        ytdlp.reset();
        poll.reset();
        t.timers->advance(takes + 2 * ProgressWriteThrottle::kInterval);
    }

    void eachRowHasItsOwnSecond() {
        Throttled t;
        t.sample(1);
        t.sample(2);
        t.timers->advance(400ms);
        t.sample(1);
        t.sample(2);
        t.sample(3);
        QCOMPARE(t.countOf(1), 1);
        QCOMPARE(t.countOf(2), 1);
        QCOMPARE(t.countOf(3), 1);
        t.timers->advance(600ms);
        t.sample(1);
        QCOMPARE(t.countOf(1), 2);
    }

    // The completion's final count must land, and at once: it waits only
    // for a write of the row under way, never for the rest of its second.
    void aFinalWriteWaitsOnlyForAWriteUnderWay() {
        Throttled t;
        t.sample(5, 200ms);
        t.timers->advance(100ms);
        t.finals.push_back(t.throttle->writeFinal(5, t.write(5)));
        t.timers->advance(50ms);
        QCOMPARE(t.countOf(5), 0);
        t.timers->advance(ProgressWriteThrottle::kInFlightLook + 50ms);
        QCOMPARE(t.countOf(5), 2);
        QVERIFY(t.finals.back().isReady());
        QVERIFY(t.writes.back().start - t.writes.front().end <= ProgressWriteThrottle::kInFlightLook);
        // No sample slips in before the final write's second is over.
        t.timers->advance(900ms);
        t.sample(5);
        QCOMPARE(t.countOf(5), 2);
    }

    // Quiet, just written, or on a clock that stands still: nothing holds a
    // final write whose row has no write under way.
    void aFinalWriteWithNoWriteUnderWayGoesAtOnce_data() {
        QTest::addColumn<bool>("sampledBefore");
        QTest::addColumn<bool>("stillClock");
        QTest::newRow("a quiet row") << false << false;
        QTest::newRow("a row written a moment ago") << true << false;
        QTest::newRow("a clock that stands still") << true << true;
    }
    void aFinalWriteWithNoWriteUnderWayGoesAtOnce() {
        QFETCH(bool, sampledBefore);
        QFETCH(bool, stillClock);
        Throttled t;
        const auto throttle = stillClock ? std::make_shared<ProgressWriteThrottle>(std::make_shared<ManualClock>(), t.timers)
                                         : t.throttle;
        if (sampledBefore)
            t.samples.push_back(throttle->writeIfDue(9, t.write(9)));
        t.finals.push_back(throttle->writeFinal(9, t.write(9)));
        QCOMPARE(t.countOf(9), sampledBefore ? 2 : 1);
        QVERIFY(t.finals.back().isReady());
    }

    // The wall clock set back an hour: the row goes on being written.
    void aClockSetBackDoesNotHoldTheRow() {
        Throttled t;
        t.sample(6);
        t.clock->advance(-std::chrono::duration_cast<Microseconds>(1h));
        t.sample(6);
        QCOMPARE(t.countOf(6), 2);
    }

    // A refused write still took its turn: the caller hears of the failure
    // and the row's second runs from its end.
    void aFailedWriteCountsAndRethrows() {
        Throttled t;
        bool threw = false;
        auto failing = [&]() -> QCoro::Task<> {
            try {
                ProgressWriteThrottle::Write refused = []() -> QCoro::Task<> {
                    throw std::runtime_error("database is locked");
                    co_return;
                };
                auto writing = t.throttle->writeIfDue(4, std::move(refused));
                co_await std::move(writing);
            } catch (const std::runtime_error&) {
                threw = true;
            }
        };
        auto running = failing();
        QVERIFY(threw);
        t.timers->advance(500ms);
        t.sample(4);
        QCOMPARE(t.countOf(4), 0);
        t.timers->advance(500ms);
        t.sample(4);
        QCOMPARE(t.countOf(4), 1);
    }
};

KORVEL_TEST_CLASS(ProgressWriteThrottleTest);
#include "tst_progress_write_throttle.moc"
