/*
 * Checks when scheduled rows start, what bandwidth they are given and how recurring ones are set
 * for their next time. Tests fill the fake store, usually before create(), and run a pass by
 * calling checkAndStartScheduledDownloads(); settle() then lets the started work finish before
 * statuses are read. The fixture's clock decides what is due. Rules that follow local time are
 * tested under BerlinTime, which switches the time zone of the whole process.
 */
#include "../domain/enum_compare.h"
#include "notifier_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QTest>
#include <ctime>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// The strings end in Z, so the result does not depend on the local zone, even while BerlinTime is
// active.
Instant utc(const QString& iso) {
    return Instant(std::chrono::milliseconds(QDateTime::fromString(iso, Qt::ISODate).toMSecsSinceEpoch()));
}

// Without a rule the row's recurrence stays unset, which makes it a one-off.
DownloadEntity scheduledRow(qint64 id, Instant at, std::optional<RecurrenceRule> rule = {}) {
    DownloadEntity row = makeRow(id, DownloadStatus::pending);
    row.scheduledAt = at;
    if (rule)
        row.recurrenceRuleJson = rule->toJson();
    return row;
}

// Local time follows Berlin for the test: daylight-saving time starts on
// 29 March 2026 at 02:00 (UTC 01:00).
class BerlinTime {
public:
    // TZ belongs to the process, so the old value is kept for the destructor. tzset() makes the C
    // library read the variable again; changing the variable alone may leave the former zone in
    // use.
    BerlinTime()
        : m_old(qgetenv("TZ")) {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    // qgetenv gives an empty array for a variable that is not set, and that is put back by
    // removing TZ, not by setting it to nothing.
    ~BerlinTime() {
        if (m_old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

} // namespace

class ScheduledDownloadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dueRowsStartAndTheNextWakeIsTheEarliestPendingTime() {
        NotifierFixture f;
        const Instant now = f.clock->now();
        DownloadEntity paused = scheduledRow(3, now - 5min);
        paused.status = DownloadStatus::paused;
        // Row 1 is due, row 2 is not yet due, and row 3 is overdue but paused.
        f.store->rows = {scheduledRow(1, now - 1min), scheduledRow(2, now + 1min), paused};
        f.create();
        // Row 3 has the earlier time, five minutes ago, but is passed over because it is not
        // pending.
        QCOMPARE(f.notifier->earliestScheduledDownloadAt(), std::optional<Instant>(now - 1min));
        waitTask(f.notifier->checkAndStartScheduledDownloads());
        f.settle();
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::downloading);
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::pending);
        KORVEL_COMPARE_ENUM(f.statusOf(3), DownloadStatus::paused);
        QVERIFY(!f.store->find(1)->scheduledAt); // a one-off schedule is cleared
        // With the schedule of row 1 cleared, the next wake moves on to row 2.
        QCOMPARE(f.notifier->earliestScheduledDownloadAt(), std::optional<Instant>(now + 1min));
    }

    void scheduledStartsWaitForAFreeSlot() {
        NotifierFixture f;
        f.settings.maxConcurrentDownloads = 1;
        // Row 1 takes the one slot there is, so row 2 is due but has nowhere to run.
        f.store->rows = {makeRow(1, DownloadStatus::downloading), scheduledRow(2, f.clock->now() - 1s)};
        f.create();
        waitTask(f.notifier->checkAndStartScheduledDownloads());
        f.settle();
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::pending);
        QVERIFY(f.launcher->launched.isEmpty());
        // Still due, and not counted as refused: it starts once the slot frees.
        f.store->setStatus(1, DownloadStatus::completed);
        waitTask(f.notifier->checkAndStartScheduledDownloads());
        f.settle();
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::downloading);
    }

    void bandwidthShareFollowsQuietHoursAndPriority() {
        // Declared before the fixture, so the zone is restored after the fixture has been
        // destroyed.
        BerlinTime berlin;
        NotifierFixture f;
        f.clock->set(utc("2026-03-20T00:00:00Z")); // 01:00 in Berlin
        f.settings.quietHoursEnabled = true;
        // Quiet hours are minutes since midnight, here 1380 to 420. The start is greater than the
        // end, so the span runs across midnight, and 01:00, minute 60, lies inside it.
        f.settings.quietHoursStart = 23 * 60;
        f.settings.quietHoursEnd = 7 * 60;
        f.settings.quietHoursBandwidthKbps = 500;
        // A global limit of 0 does not bring the share down to nothing; the quiet-hours cap is
        // what gets divided.
        f.settings.globalBandwidthLimit = 0;
        DownloadEntity running = makeRow(1, DownloadStatus::downloading);
        running.priority = 1;
        f.store->rows = {running, scheduledRow(2, f.clock->now() - 1s), scheduledRow(3, f.clock->now() - 1s)};
        f.create();
        waitTask(f.notifier->checkAndStartScheduledDownloads());
        f.settle();
        QVERIFY(f.logLines.contains(QStringLiteral("🌙 Quiet hours active — capping at 500 KB/s")));
        // 500 KB/s is 500 × 1024 = 512000 B/s. Row 2 gets 128000, a quarter, so its weight of 1.0
        // is set against a total of 4; the running row counts towards that total with its raised
        // priority.
        QVERIFY(f.logLines.contains(QStringLiteral("📅 Scheduled start: download 2 (limit: 128000B/s, weight: 1.0×)")));
    }

    void threeRefusalsFailAOneOffRowAndReArmARecurringOne() {
        NotifierFixture f;
        RecurrenceRule daily{RecurrenceType::daily, {}};
        const Instant due = f.clock->now() - 1min;
        f.store->rows = {scheduledRow(1, due), scheduledRow(2, due, daily)};
        // Both rows are refused alike, so the rule is what makes them end differently.
        f.launcher->failure = [](const DownloadEntity&) {
            return std::make_exception_ptr(AppException::download(QStringLiteral("The site refused the request")));
        };
        f.create();
        // Two refusals leave the one-off row pending, to be tried again on the next pass. The
        // third, after the loop, is final.
        for (int pass = 0; pass < 2; ++pass) {
            waitTask(f.notifier->checkAndStartScheduledDownloads());
            f.settle();
            KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::pending);
        }
        waitTask(f.notifier->checkAndStartScheduledDownloads());
        f.settle();
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::failed);
        QCOMPARE(f.store->find(1)->errorMessage, std::optional<QString>("The site refused the request"));
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::pending);
        // The recurring row gives up this occurrence and not the schedule. The clock has not moved
        // since the due time was taken, so one day on is already in the future.
        QCOMPARE(f.store->find(2)->scheduledAt, std::optional<Instant>(due + 24h));
        QCOMPARE(f.notifier->state().errorText(), QStringLiteral("The site refused the request"));
    }

    void recurringRowsReArmAfterNowAcrossADaylightSavingChange() {
        BerlinTime berlin;
        NotifierFixture f;
        f.clock->set(utc("2026-03-28T08:00:30Z")); // Saturday 09:00:30 in Berlin, winter time
        RecurrenceRule daily{RecurrenceType::daily, {}};
        // Row 1 is 30 seconds late and row 2 is eight days late, yet both end at the same next
        // time. Steps of 24 hours from 20 March reach 28 March 08:00 UTC, which is 30 seconds
        // past, so one more step gives 29 March. The missed days are skipped, not made up for.
        f.store->rows = {scheduledRow(1, utc("2026-03-28T08:00:00Z"), daily),
                         // Due for a week while the app was closed.
                         scheduledRow(2, utc("2026-03-20T08:00:00Z"), daily)};
        f.create();
        waitTask(f.notifier->checkAndStartScheduledDownloads());
        f.settle();
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::downloading);
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::downloading);
        // 24 hours on: 10:00 summer time, the wall clock moved with the shift.
        const Instant next = utc("2026-03-29T08:00:00Z");
        QCOMPARE(f.store->find(1)->scheduledAt, std::optional<Instant>(next));
        QCOMPARE(f.store->find(2)->scheduledAt, std::optional<Instant>(next));
        // The rule stays on the row after a start, or the schedule would end with this run.
        QVERIFY(f.store->find(1)->recurrenceRuleJson);
        QVERIFY(!f.notifier->state().hasError());
    }

    void weeklyRuleGoesToTheNextChosenDay() {
        BerlinTime berlin;
        // Days are numbered from Monday as 1, so the rule means Monday and Thursday. The Monday
        // itself is already ten seconds past, which leaves Thursday the 19th.
        RecurrenceRule weekly{RecurrenceType::weekly, {1, 4}};
        // Monday 2026-03-16 09:00 local gives Thursday 09:00.
        const auto next = nextRecurrenceAfter(weekly, utc("2026-03-16T08:00:00Z"), utc("2026-03-16T08:00:10Z"));
        QCOMPARE(next, std::optional<Instant>(utc("2026-03-19T08:00:00Z")));
        // A default rule does not recur, so there is no next time to return.
        QCOMPARE(nextRecurrenceAfter(RecurrenceRule{}, utc("2026-03-16T08:00:00Z"), utc("2026-03-16T08:00:10Z")),
                 std::nullopt);
    }

    void scheduleForRefusesThePastAndClearsARecurrence() {
        NotifierFixture f({makeRow(1, DownloadStatus::pending)});
        f.create();
        // The present moment already counts as past: a time has to lie after now to be accepted. A
        // refusal sets the error and leaves the row without a schedule.
        waitTask(f.notifier->scheduleFor(1, f.clock->now(), RecurrenceRule{}));
        QCOMPARE(f.notifier->state().errorKey(), QStringLiteral("downloads.scheduledTimeInPast"));
        QVERIFY(!f.store->find(1)->scheduledAt);
        f.store->find(1)->recurrenceRuleJson = RecurrenceRule{RecurrenceType::weekends, {}}.toJson();
        // Passing a default rule removes the stored one; otherwise the weekend rule would go on
        // re-arming a row that was meant to run once.
        waitTask(f.notifier->scheduleFor(1, f.clock->now() + 1h, RecurrenceRule{}));
        f.settle();
        QCOMPARE(f.store->find(1)->scheduledAt, std::optional<Instant>(f.clock->now() + 1h));
        QVERIFY(!f.store->find(1)->recurrenceRuleJson);
    }

    void closedGateOrWifiOnlyStartNothing() {
        // One second after the epoch is long overdue, so the row is not kept back by its time.
        NotifierFixture f({scheduledRow(1, Instant(std::chrono::seconds(1)))});
        f.settings.wifiOnlyMode = true;
        f.onWifi = false;
        f.create();
        waitTask(f.notifier->checkAndStartScheduledDownloads());
        f.settle();
        // The row stays pending and is not marked as failed, so a later pass can still start it.
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::pending);
    }
};

KORVEL_TEST_CLASS(ScheduledDownloadsTest);
#include "tst_scheduled_downloads.moc"
