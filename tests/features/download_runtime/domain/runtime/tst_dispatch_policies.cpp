/*
 * Tests the rules that decide when downloads are dispatched and how fast they may go. The
 * scheduler tests run a real DownloadSchedulerService on a manual clock and timer source: each run
 * records its second, returns the next due time or nothing, and timers->advance moves time and
 * lets due work proceed. The remaining tests call the Wi-Fi guard, quiet hours, bandwidth and
 * queue priority rules directly with plain values.
 */
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/download_scheduler_service.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "../../../downloads/domain/enum_compare.h"

#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;
using korvel::test::ManualClock;
using korvel::test::ManualTimerSource;

namespace {

// The member order matters, because initialisers run from top to bottom: timers and start need
// clock, and scheduler needs both clock and timers. The error callback captures this, so a fixture
// must not be copied or moved. As errors is declared before scheduler, it is also destroyed after
// it.
struct SchedulerFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    Instant start = clock->now();
    QStringList errors;
    std::shared_ptr<DownloadSchedulerService> scheduler = std::make_shared<DownloadSchedulerService>(
        timers, clock, [this](std::exception_ptr e) { errors << errorText(e); });

    // Parts of a second are cut off, so a run at 30.9 s is recorded as 30.
    qint64 elapsed() const { return std::chrono::duration_cast<std::chrono::seconds>(clock->now() - start).count(); }
};

DownloadEntity platformRow(DownloadStatus status, const QString& platform, qint64 speed = 0)
{
    DownloadEntity entity;
    entity.status = status;
    entity.platform = platform;
    entity.speed = speed;
    return entity;
}

} // namespace

class DispatchPoliciesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The returned instant sets the next run, an empty result puts the scheduler to sleep until
    // wake, and a due time in the past is pushed 30 s ahead so that it can't spin.
    void schedulerFollowsDueTimes()
    {
        SchedulerFixture f;
        QList<qint64> runs;
        std::optional<Microseconds> next = 10min;
        f.scheduler->start([&]() -> QCoro::Task<std::optional<Instant>> {
            runs << f.elapsed();
            if (!next)
                co_return std::nullopt;
            co_return f.clock->now() + *next;
        });
        // Advancing by zero moves no time but lets the work that is already due run.
        f.timers->advance(0s);
        QCOMPARE(runs, QList<qint64>{0});
        f.timers->advance(5min);
        f.scheduler->wake(); // runs at once and replaces the 10-minute timer
        // The run at 300 has to happen before next is reset below, since it still returns a due
        // time of 300 + 600 = 900.
        f.timers->advance(0s);
        QCOMPARE(runs, (QList<qint64>{0, 300}));
        next.reset();
        // The run at 900 finds next empty and returns nothing, so the following hour adds no run
        // and ends at 4500.
        f.timers->advance(10min);
        QCOMPARE(runs, (QList<qint64>{0, 300, 900}));
        f.timers->advance(1h); // asleep until woken
        QCOMPARE(runs.size(), 3);
        next = -5s; // a due time already past re-arms after 30 s
        f.scheduler->wake();
        // The wake runs at 4500 and the retry follows at 4530. That run returns a past time as
        // well, but its successor at 4560 lies beyond the 31 s.
        f.timers->advance(31s);
        QCOMPARE(runs, (QList<qint64>{0, 300, 900, 4500, 4530}));
        f.scheduler->stop();
        f.timers->advance(1h);
        QCOMPARE(runs.size(), 5);
    }

    // Each run lasts 10 s, which gives the test time to wake the scheduler in the middle of one.
    void wakesDuringARunCauseOneRunAndFailuresRetryLater()
    {
        SchedulerFixture f;
        QList<qint64> runs;
        bool fail = false;
        f.scheduler->start([&]() -> QCoro::Task<std::optional<Instant>> {
            runs << f.elapsed();
            co_await f.timers->delay(10s);
            if (fail)
                throw std::runtime_error("database closed");
            co_return std::nullopt;
        });
        f.timers->advance(1s);
        // Both wakes arrive at second 1, while the first run lasts until 10. They merge into a
        // single run that starts at 10, so runs never overlap.
        f.scheduler->wake();
        f.scheduler->wake();
        f.timers->advance(1min);
        QCOMPARE(runs, (QList<qint64>{0, 10}));
        fail = true;
        f.scheduler->wake();
        // The clock stands at 61 when this run starts. It throws at 71 and is tried again 30 s
        // later at 101; the advance ends at 106, before that retry can fail, hence the single
        // error.
        f.timers->advance(45s);
        QCOMPARE(runs, (QList<qint64>{0, 10, 61, 101}));
        QCOMPARE(f.errors, QStringList{"database closed"});
        // The fourth run is still waiting on its delay here, and stopping must keep anything from
        // following it.
        f.scheduler->stop();
        f.timers->advance(1min);
        QCOMPARE(runs.size(), 4);
    }

    // A second start does not cut into the running task. The new task waits until the old one ends
    // at 10, and the due time of 11 that the old one returns is dropped.
    void restartDuringARunRunsTheNewTaskAfterIt()
    {
        SchedulerFixture f;
        QStringList runs;
        f.scheduler->start([&]() -> QCoro::Task<std::optional<Instant>> {
            runs << QStringLiteral("old@%1").arg(f.elapsed());
            co_await f.timers->delay(10s);
            co_return f.clock->now() + 1s;
        });
        f.timers->advance(1s);
        f.scheduler->start([&]() -> QCoro::Task<std::optional<Instant>> {
            runs << QStringLiteral("new@%1").arg(f.elapsed());
            co_return std::nullopt;
        });
        f.timers->advance(1min);
        QCOMPARE(runs, (QStringList{"old@0", "new@10"}));
        f.scheduler->stop();
        f.timers->advance(1min);
    }

    // With the Wi-Fi setting off, dispatch is allowed whatever the network is. With it on, a check
    // that throws counts as not being on Wi-Fi, so a failure holds downloads back.
    void wifiGuard()
    {
        bool wifiOnly = false;
        int state = 0; // 0 off Wi-Fi, 1 on Wi-Fi, 2 check fails
        DownloadDispatchGuard guard([&] { return wifiOnly; }, [&]() -> QCoro::Task<bool> {
            if (state == 2)
                throw std::runtime_error("no network manager");
            co_return state == 1;
        });
        QVERIFY(test::waitTask(guard.allowsDispatch()));
        wifiOnly = true;
        QVERIFY(!test::waitTask(guard.allowsDispatch()));
        state = 1;
        QVERIFY(test::waitTask(guard.allowsDispatch()));
        state = 2;
        QVERIFY(!test::waitTask(guard.allowsDispatch()));
    }

    void quietHours_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("quiet");
        // Start and end are minutes since midnight: 1320 is 22:00 and 420 is 07:00. As the start
        // is the larger, the window runs across midnight.
        QTest::newRow("23:30") << 1320 << 420 << QTime(23, 30) << true;
        QTest::newRow("06:59") << 1320 << 420 << QTime(6, 59) << true;
        // The end is exclusive: 06:59 is minute 419 and still quiet, while 07:00 is minute 420 and
        // is not.
        QTest::newRow("07:00") << 1320 << 420 << QTime(7, 0) << false;
        QTest::newRow("21:59") << 1320 << 420 << QTime(21, 59) << false;
        QTest::newRow("day window") << 600 << 720 << QTime(11, 0) << true;
        // Equal start and end make an empty window, not one of a whole day.
        QTest::newRow("equal") << 600 << 600 << QTime(10, 0) << false;
    }
    void quietHours()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QTime, now);
        QFETCH(bool, quiet);
        QCOMPARE(QuietHoursService::isQuietHour(start, end, now), quiet);
    }

    void effectiveLimit_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("normal");
        QTest::addColumn<int>("quietLimit");
        QTest::addColumn<int>("limit");
        // Zero stands for no limit, so it must not win as the smaller number. Within quiet hours
        // the lower of the two set limits applies, and outside them the normal one.
        QTest::newRow("no normal") << QTime(23, 30) << 0 << 500 << 500;
        QTest::newRow("quiet smaller") << QTime(23, 30) << 800 << 500 << 500;
        QTest::newRow("normal smaller") << QTime(23, 30) << 300 << 500 << 300;
        QTest::newRow("no quiet limit") << QTime(23, 30) << 800 << 0 << 800;
        QTest::newRow("outside") << QTime(12, 0) << 800 << 500 << 800;
    }
    void effectiveLimit()
    {
        QFETCH(QTime, now);
        QFETCH(int, normal);
        QFETCH(int, quietLimit);
        QFETCH(int, limit);
        QCOMPARE(QuietHoursService::getEffectiveLimitKbps(true, 1320, 420, now, normal, quietLimit), limit);
        // With quiet hours switched off the normal limit comes back in each row, even at 23:30.
        QCOMPARE(QuietHoursService::getEffectiveLimitKbps(false, 1320, 420, now, normal, quietLimit), normal);
    }

    void weightsThroughputAndSmartQueue()
    {
        QCOMPARE(BandwidthRateLimiter::totalWeightSum({1, 0, -1}), 3.5);
        // An empty list sums to zero, so a caller that divides by the sum has to handle that case.
        QCOMPARE(BandwidthRateLimiter::totalWeightSum({}), 0.0);
        // Only the rows being downloaded count: 100 + 20 = 120, without the 50 of the paused row.
        QCOMPARE(NetworkThroughputMonitor::aggregateThroughput(
                     {platformRow(DownloadStatus::downloading, "a", 100), platformRow(DownloadStatus::paused, "a", 50),
                      platformRow(DownloadStatus::downloading, "b", 20)}),
                 qint64(120));
        QList<DownloadEntity> rows;
        for (int i = 0; i < 5; ++i)
            rows << platformRow(DownloadStatus::completed, "youtube");
        for (int i = 0; i < 4; ++i)
            rows << platformRow(DownloadStatus::completed, "tiktok");
        // The row with an empty platform must not get an entry of its own, which is why three
        // platforms are expected below.
        rows << platformRow(DownloadStatus::completed, "vimeo") << platformRow(DownloadStatus::failed, "vimeo")
             << platformRow(DownloadStatus::completed, "");
        const auto frequency = SmartQueueService::computePlatformFrequency(rows);
        QCOMPARE(frequency.size(), size_t(3));
        // Five finished downloads reach high and four stay at normal, so this pair pins the border
        // between them. A platform without any history is treated as low.
        KORVEL_COMPARE_ENUM(SmartQueueService::suggestPriority("youtube", frequency), DownloadPriority::high);
        KORVEL_COMPARE_ENUM(SmartQueueService::suggestPriority("tiktok", frequency), DownloadPriority::normal);
        KORVEL_COMPARE_ENUM(SmartQueueService::suggestPriority("vimeo", frequency), DownloadPriority::low);
        KORVEL_COMPARE_ENUM(SmartQueueService::suggestPriority("reddit", frequency), DownloadPriority::low);
    }
};

KORVEL_TEST_CLASS(DispatchPoliciesTest);
#include "tst_dispatch_policies.moc"
