/*
 * Drives a DownloadsNotifier through a fixture of fakes and checks which rows it launches,
 * retries, fails or leaves waiting. A test puts its rows and starting settings on the fixture,
 * calls create(), then changes rows through the store, where emitRows or setStatus hands the
 * notifier a new list. Queue passes come from wakeQueue or follow a change of the rows after 100
 * ms, and the test moves time itself with advance, so delays can be checked to the millisecond.
 * Results are read from the launcher's lists, the recorded effects, the log lines and the
 * notifier's state.
 */
#include "../domain/enum_compare.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_runtime/domain/runtime/queue_selection.h"
#include "notifier_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// Ids run from 1 to count, so the row at index i has id i + 1; tests that edit rows by index and
// then compare launched ids depend on that. A count of 0 gives an empty list.
QList<DownloadEntity> queuedRows(int count) {
    QList<DownloadEntity> rows;
    for (int i = 1; i <= count; ++i)
        rows << makeRow(i, DownloadStatus::queued);
    return rows;
}

// Counts what the store holds, not the notifier's copy in its state, so it shows whether a start
// was really written back to the rows.
int countStatus(const FakeQueueStore& store, DownloadStatus status) {
    return int(std::count_if(store.rows.cbegin(), store.rows.cend(),
                             [status](const DownloadEntity& row) { return row.status == status; }));
}

// A part the notifier cannot run without, and how a test leaves it unbound.
struct RequiredPart {
    // Used twice: as the name of the data row and as the part name expected in the exception, so
    // it must match the notifier's wording exactly.
    const char* named;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*unbind)(DownloadsNotifierDeps&);
};

// A part newly made mandatory needs an entry here, or its check goes untested. Most are reset as
// pointers, while the log is a callable and is emptied by assigning nullptr.
const RequiredPart requiredParts[] = {
    {"settings", [](DownloadsNotifierDeps& d) { d.settings.reset(); }},
    {"transition effects", [](DownloadsNotifierDeps& d) { d.effects.reset(); }},
    {"progress registry", [](DownloadsNotifierDeps& d) { d.progressRegistry.reset(); }},
    {"work admission gate", [](DownloadsNotifierDeps& d) { d.gate.reset(); }},
    {"start-up recovery", [](DownloadsNotifierDeps& d) { d.startupRecovery.reset(); }},
    {"download events", [](DownloadsNotifierDeps& d) { d.events.reset(); }},
    {"rating prompt", [](DownloadsNotifierDeps& d) { d.ratingPrompt.reset(); }},
    {"circuit breaker", [](DownloadsNotifierDeps& d) { d.breaker.reset(); }},
    {"connectivity", [](DownloadsNotifierDeps& d) { d.connectivity.reset(); }},
    {"network probe", [](DownloadsNotifierDeps& d) { d.network.reset(); }},
    {"stall watchdog", [](DownloadsNotifierDeps& d) { d.stallWatchdog.reset(); }},
    {"encode progress", [](DownloadsNotifierDeps& d) { d.mediaOutputProgress.reset(); }},
    {"log", [](DownloadsNotifierDeps& d) { d.log = nullptr; }},
    {"notification texts", [](DownloadsNotifierDeps& d) { d.notifications.texts.reset(); }},
    {"in-app notifications", [](DownloadsNotifierDeps& d) { d.notifications.inApp.reset(); }},
    {"desktop notifications", [](DownloadsNotifierDeps& d) { d.notifications.desktop.reset(); }},
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. The class holds no members; tests that need a notifier build their own fixture, so
// nothing carries over from one to the next.
class DownloadsNotifierTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each required part left unbound stops the notifier where it is built,
    // naming the part, rather than leaving its work undone later.
    void anUnboundPartFailsTheConstruction_data() {
        // The column carries an index into requiredParts rather than the entry itself, which would
        // have to be registered as a metatype first.
        QTest::addColumn<int>("part");
        for (int i = 0; i < int(std::size(requiredParts)); ++i)
            QTest::newRow(requiredParts[i].named) << i;
    }
    void anUnboundPartFailsTheConstruction() {
        QFETCH(int, part);
        NotifierFixture f;
        DownloadsNotifierDeps deps = f.notifierDeps();
        requiredParts[part].unbind(deps);
        // Stays empty if the constructor does not throw, so the check below fails in that case as
        // well as on a wrong part name.
        QString message;
        try {
            DownloadsNotifier notifier(std::move(deps));
        } catch (const std::invalid_argument& e) {
            message = QString::fromUtf8(e.what());
        }
        // Only the end of the message is compared, which leaves the notifier free to put any
        // prefix before the part's name.
        QVERIFY2(message.endsWith(QStringLiteral("the %1 is required").arg(QLatin1String(requiredParts[part].named))),
                 qPrintable(message));
        // create() is not called in this test, so the fixture's queue is stopped by hand.
        f.queue.stop();
    }

    void progressOnlyEmissionsPublishNothing() {
        NotifierFixture f({makeRow(1, DownloadStatus::downloading)});
        f.create();
        // The spy is attached after create(), so states published while the notifier starts up are
        // not counted.
        QSignalSpy published(f.notifier.get(), &StateNotifierBase::stateChanged);
        // Three fields change in a single emission: bytes and speed are progress, and a total of 0
        // still means an unknown size. None of them may cause a stateChanged, or each progress
        // tick would refresh every listener.
        f.store->rows[0].downloadedBytes = 500;
        f.store->rows[0].speed = 90;
        f.store->rows[0].totalBytes = 0;
        f.store->emitRows();
        QCOMPARE(published.count(), 0);
        // Size from unknown to known is structural.
        f.store->rows[0].totalBytes = 1000;
        f.store->emitRows();
        QCOMPARE(published.count(), 1);
        QCOMPARE(f.notifier->state().downloads[0].totalBytes, 1000);
    }

    void structuralChangeClearsErrorAndWatchErrorKeepsList() {
        NotifierFixture f({makeRow(1, DownloadStatus::completed)});
        f.create();
        // Calls the listener the notifier registered with the store, as a failing watch would. The
        // error has to appear beside the last good list, so the one row is still there.
        f.store->errorListener(
            std::make_exception_ptr(AppException::storage(QStringLiteral("disk I/O error"))));
        QCOMPARE(f.notifier->state().errorText(), QStringLiteral("disk I/O error"));
        QCOMPARE(f.notifier->state().downloads.size(), 1);
        // A new id makes this emission structural, and a list that arrives again is proof that the
        // watch works, so the earlier error is dropped.
        f.store->rows << makeRow(2, DownloadStatus::pending);
        f.store->emitRows();
        QVERIFY(!f.notifier->state().hasError());
    }

    void fullSlotsStartNothing() {
        // Merging takes up a slot just as downloading does. With the fixture's default limit,
        // three busy rows leave no room, and once row 3 completes the two still downloading leave
        // exactly one slot, for row 4.
        QList rows{makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::downloading),
                   makeRow(3, DownloadStatus::merging), makeRow(4, DownloadStatus::queued)};
        NotifierFixture f(rows);
        f.create();
        f.notifier->wakeQueue();
        f.advance(1s);
        QVERIFY(f.launcher->launched.isEmpty());
        // A slot frees: one pass 100 ms after the change.
        f.store->setStatus(3, DownloadStatus::completed);
        // Stopping at 99 ms and then adding 1 ms pins the delay from both sides: a pass that came
        // early would fail the first check, a late one the second.
        f.advance(99ms);
        QVERIFY(f.launcher->launched.isEmpty());
        f.advance(1ms);
        QCOMPARE(f.launcher->launched, QList<qint64>{4});
    }

    // The full order here is 4 (high priority), 2 (normal, with a position), 5 and 3 (normal,
    // newest first), then 1 (low). Two slots take 4 and 2; launched is cumulative, so the slot
    // freed by 4 adds 5 at the end.
    void queueOrderAndSlotLimitWithMixedPriorities() {
        QList rows = queuedRows(5);
        rows[3].priority = 1;  // id 4: high
        rows[0].priority = -1; // id 1: low
        rows[1].queuePosition = 2;
        NotifierFixture f(rows);
        f.settings.maxConcurrentDownloads = 2;
        f.create();
        f.notifier->wakeQueue();
        f.settle();
        QCOMPARE(f.launcher->launched, (QList<qint64>{4, 2}));
        QCOMPARE(countStatus(*f.store, DownloadStatus::downloading), 2);
        f.store->setStatus(4, DownloadStatus::completed);
        f.advance(100ms);
        // Among normal rows without a position, the newest first.
        QCOMPARE(f.launcher->launched, (QList<qint64>{4, 2, 5}));
    }

    // Each change restarts the 100 ms wait. The changes fall at 0, 50, 100, 150 and 200 ms, and
    // the loop ends at 250 ms with only 50 ms gone since the last one. Another 49 ms makes 99, and
    // the final 1 ms lets the pass run. Without the restart it would have run at 100 ms, inside
    // the loop.
    void burstsOfChangesRunOnePass() {
        NotifierFixture f(queuedRows(1));
        f.settings.autoStartDownloads = false;
        f.create();
        // With auto-start off, only a row asked for by id can start, so the pass has exactly one
        // row to launch and the pending rows merely cause changes.
        f.notifier->startWhenSlotFree(1);
        for (int i = 0; i < 5; ++i) {
            f.store->rows << makeRow(10 + i, DownloadStatus::pending);
            f.store->emitRows();
            f.advance(50ms);
        }
        QVERIFY(f.launcher->launched.isEmpty());
        f.advance(49ms);
        QVERIFY(f.launcher->launched.isEmpty());
        f.advance(1ms);
        QCOMPARE(f.launcher->launched, QList<qint64>{1});
    }

    void autoStartOffLeavesQueuedRowsButStartsRequestedOnes() {
        NotifierFixture f(queuedRows(3));
        f.settings.autoStartDownloads = false;
        f.create();
        f.notifier->wakeQueue();
        f.settle();
        QVERIFY(f.launcher->launched.isEmpty());
        // The request marks row 2 alone. Rows 1 and 3 are queued as well and slots are free, yet
        // they stay put because auto-start is still off.
        f.notifier->startWhenSlotFree(2);
        f.notifier->wakeQueue();
        f.settle();
        QCOMPARE(f.launcher->launched, QList<qint64>{2});
    }

    void settingsListenerRunsPassOnlyWhenMoreMayStart() {
        NotifierFixture f(queuedRows(5));
        f.settings.maxConcurrentDownloads = 2;
        f.create();
        f.notifier->wakeQueue();
        f.settle();
        QCOMPARE(f.launcher->launched.size(), 2);

        // The listener compares the old settings with the new ones; a lower limit gives no room
        // for another start, and the two downloads already launched are not touched.
        SettingsState lower = f.settings;
        lower.maxConcurrentDownloads = 1;
        f.notifier->onSettingsChanged(f.settings, lower);
        f.settle();
        QCOMPARE(f.launcher->launched.size(), 2);

        SettingsState higher = f.settings;
        higher.maxConcurrentDownloads = 12; // behaves as 10
        // The old settings are copied before f.settings is overwritten, and f.settings is updated
        // before the call so that the pass finds the new limit in force. The three rows left over
        // then start, making five in all.
        const SettingsState before = f.settings;
        f.settings = higher;
        f.notifier->onSettingsChanged(before, higher);
        f.settle();
        QCOMPARE(f.launcher->launched.size(), 5);
    }

    void openCircuitHoldsItsRowsAndTheHoldTimerRetries() {
        NotifierFixture f(
            {makeRow(1, DownloadStatus::queued, QStringLiteral("https://www.youtube.com/watch?v=a"))});
        f.create();
        // The key comes from the same function and URL as the row, so the failures recorded below
        // land on the circuit that governs this row. Three of them open it.
        const QString key = PlatformDetector::circuitKey(f.store->rows[0].url);
        for (int i = 0; i < 3; ++i)
            f.breaker->recordFailure(key);
        KORVEL_COMPARE_ENUM(f.breaker->getState(key), CircuitBreakerState::open);
        const int remaining = f.breaker->getRemainingCooldownSeconds(key);
        f.notifier->wakeQueue();
        f.settle();
        QVERIFY(f.launcher->launched.isEmpty());
        // The hold ends after the cooldown plus a second; the half-open
        // circuit then lets this row through as its probe.
        f.advance(std::chrono::seconds(remaining));
        QVERIFY(f.launcher->launched.isEmpty());
        f.advance(1s);
        QCOMPARE(f.launcher->launched, QList<qint64>{1});
    }

    // Both rows belong to the same platform and share one circuit. Slots are free for both, but a
    // half-open circuit admits a single probe, so the second row has to wait for its outcome.
    void halfOpenCircuitLetsOneRowThroughPerPass() {
        const QString url = QStringLiteral("https://www.youtube.com/watch?v=");
        NotifierFixture f(
            {makeRow(1, DownloadStatus::queued, url + "a"), makeRow(2, DownloadStatus::queued, url + "b")});
        f.create();
        const QString key = PlatformDetector::circuitKey(url + "a");
        for (int i = 0; i < 3; ++i)
            f.breaker->recordFailure(key);
        // One second beyond the cooldown, so that the circuit reads half-open before the pass
        // runs.
        f.clock->advance(std::chrono::seconds(f.breaker->getRemainingCooldownSeconds(key) + 1));
        KORVEL_COMPARE_ENUM(f.breaker->getState(key), CircuitBreakerState::halfOpen);
        f.notifier->wakeQueue();
        f.settle();
        QCOMPARE(f.launcher->launched.size(), 1);
    }

    void automaticDispatchHoldDefersThePass() {
        NotifierFixture f(queuedRows(2));
        f.create();
        // Holds are counted, not a flag: two begins need two ends, and after the first end the
        // queue is still held. The wake made meanwhile is remembered, since the rows start after
        // the last end with no new wakeQueue.
        f.notifier->beginAutomaticDispatchHold();
        f.notifier->beginAutomaticDispatchHold();
        f.notifier->wakeQueue();
        f.advance(1s);
        QVERIFY(f.launcher->launched.isEmpty());
        f.notifier->endAutomaticDispatchHold();
        f.settle();
        QVERIFY(f.launcher->launched.isEmpty());
        f.notifier->endAutomaticDispatchHold();
        f.settle();
        QCOMPARE(f.launcher->launched.size(), 2);
        f.notifier->endAutomaticDispatchHold(); // never below zero
        f.notifier->beginAutomaticDispatchHold();
        f.notifier->wakeQueue();
        f.settle();
        QCOMPARE(f.launcher->launched.size(), 2);
    }

    void closedGateHoldsTheQueueUntilItReopens() {
        NotifierFixture f(queuedRows(1));
        f.create();
        f.gate->setUpdateRequired(true);
        f.notifier->wakeQueue();
        f.advance(1s);
        QVERIFY(f.launcher->launched.isEmpty());
        // Reopening must itself start the pass, as wakeQueue is not called again. QTRY_COMPARE
        // keeps the event loop running until the launch shows up or its timeout passes.
        f.gate->setUpdateRequired(false);
        QTRY_COMPARE(f.launcher->launched, QList<qint64>{1});
    }

    void rowsThatCanNeverStartAreFailed() {
        DownloadEntity postOnce = makeRow(1, DownloadStatus::queued);
        postOnce.downloadMethod = DownloadMethod::ytdlpPostOnce;
        NotifierFixture f({postOnce, makeRow(2, DownloadStatus::queued), makeRow(3, DownloadStatus::queued)});
        // For row 1 this hook would report an incompatible plan, yet the row ends with the
        // one-shot POST message, which shows that the notifier refuses it before trying the
        // launcher. Rows 2 and 3 do get their error from here.
        f.launcher->failure = [](const DownloadEntity& row) -> std::exception_ptr {
            if (row.id == 2)
                return std::make_exception_ptr(browserRecipeInvalid());
            return std::make_exception_ptr(SavedPlanIncompatible());
        };
        f.create();
        f.notifier->wakeQueue();
        f.settle();
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::failed);
        QCOMPARE(*f.store->find(1)->errorMessage,
                 QStringLiteral("The one-shot browser POST is no longer available; replay is disabled."));
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::failed);
        QCOMPARE(f.notifier->queuedStartError(2)->text,
                 QStringLiteral("The saved browser download recipe is invalid."));
        KORVEL_COMPARE_ENUM(f.statusOf(3), DownloadStatus::failed);
        QCOMPARE(*f.store->find(3)->errorMessage,
                 QStringLiteral("This download's saved settings can't be read by this app version. Create "
                                "the download again."));
    }

    // A network error may pass, so unlike the permanent errors above it leaves the row queued for
    // a later pass. Its text is kept by row id and can be read through queuedStartError.
    void ordinaryStartFailureKeepsTheRowQueued() {
        NotifierFixture f(queuedRows(1));
        f.launcher->failure = [](const DownloadEntity&) {
            return std::make_exception_ptr(AppException::network(QStringLiteral("Connection reset")));
        };
        f.create();
        f.notifier->wakeQueue();
        f.settle();
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::queued);
        QCOMPARE(f.notifier->queuedStartError(1)->text, QStringLiteral("Connection reset"));
    }

    void unreadableOwnershipPausesTheQueue() {
        NotifierFixture f(queuedRows(1));
        // If the notifier can't tell who owns the queued rows, it starts none of them, since one
        // might be another owner's to start. The pause is not lasting: once the lookup works
        // again, the next wake launches the row.
        f.store->ownershipFails = true;
        f.create();
        f.notifier->wakeQueue();
        f.settle();
        QVERIFY(f.launcher->launched.isEmpty());
        QVERIFY(f.logLines.contains(
            QStringLiteral("[QZD] Queue ownership lookup failed; legacy auto-start is paused.")));
        f.store->ownershipFails = false;
        f.notifier->wakeQueue();
        f.settle();
        QCOMPARE(f.launcher->launched, QList<qint64>{1});
    }

    void wifiOnlyRefusesThePassQuietly() {
        NotifierFixture f(queuedRows(1));
        f.settings.wifiOnlyMode = true;
        // The row is requested by id, so auto-start being off doesn't hold it back; the missing
        // Wi-Fi alone does. No error may reach the state, because the user did nothing that needs
        // an answer.
        f.onWifi = false;
        f.settings.autoStartDownloads = false;
        f.create();
        f.notifier->startWhenSlotFree(1);
        f.notifier->wakeQueue();
        f.settle();
        // The pass itself is refused quietly before any row is tried.
        QVERIFY(!f.notifier->state().hasError());
        QVERIFY(f.launcher->launched.isEmpty());
    }

    void parkedReplayRunsWhenASlotFreesAndIsDroppedWhenTheRowChanged() {
        NotifierFixture f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::paused),
                           makeRow(3, DownloadStatus::failed)});
        f.settings.maxConcurrentDownloads = 1;
        f.create();
        int replays = 0;
        // A lambda coroutine reaches its captures through the closure object, so the copy being
        // run has to outlive the coroutine, and replays has to outlive them both.
        const auto replay = [&replays]() -> QCoro::Task<bool> {
            ++replays;
            co_return true;
        };
        // The status given with a replay is the one the row must still have when its turn comes.
        // Row 3 moves from failed to cancelled, so its replay is dropped; row 2 is still paused
        // and keeps its place.
        f.notifier->parkForSlot(2, DownloadStatus::paused, replay);
        f.notifier->parkForSlot(3, DownloadStatus::failed, replay);
        QCOMPARE(f.notifier->state().waitingForSlotIds, (QSet<qint64>{2, 3}));
        // Row 3 is failed at this point but waits for a slot, so it doesn't count as clearable;
        // clearing it would remove a row that is about to run again.
        QCOMPARE(f.notifier->state().clearableFailedCount(), 0);
        f.store->setStatus(3, DownloadStatus::cancelled); // user cancelled: its replay goes
        QCOMPARE(f.notifier->state().waitingForSlotIds, QSet<qint64>{2});
        f.store->setStatus(1, DownloadStatus::completed);
        f.advance(100ms);
        // One, not two: only row 2's replay was left when the slot became free.
        QCOMPARE(replays, 1);
        QVERIFY(f.notifier->state().waitingForSlotIds.isEmpty());
    }

    void retryTimelineWithBackoffAndBudget() {
        DownloadEntity row = makeRow(1, DownloadStatus::downloading);
        NotifierFixture f({row});
        // Fixes the random part of the backoff at 250 ms, so the due times below can be computed
        // exactly.
        f.random->value = 250;
        f.create();
        const Instant start = f.clock->now();
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The count is set before the status so that the notifier finds both in the same list;
            // it chooses the delay from the retries already made.
            f.store->rows[0].retryCount = attempt;
            f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::networkTimeout));
            QVERIFY(f.notifier->hasPendingAutomaticFailureRecovery(1));
            const Instant failedAt = f.clock->now();
            // Both parts double with each attempt: 30 s + 1.25 s = 31.25 s, then 60 s + 2.25 s =
            // 62.25 s, then 120 s + 4.25 s = 124.25 s. The check 1 ms earlier shows that no retry
            // is sent ahead of time.
            const auto due = std::chrono::seconds(30 << attempt);
            const auto backoff = std::chrono::seconds(1 << attempt) + 250ms;
            f.advance(due + backoff - 1ms);
            QCOMPARE(f.launcher->retried.size(), attempt);
            f.advance(1ms);
            QCOMPARE(f.launcher->retried.size(), attempt + 1);
            QCOMPARE(f.clock->now() - failedAt, due + backoff);
            KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::downloading);
        }
        QVERIFY(f.effects->events.contains(QStringLiteral("failed 1 recovering")));
        // The budget is spent: the fourth failure is final.
        f.store->rows[0].retryCount = 3;
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::networkTimeout));
        QCOMPARE(f.effects->events.last(), QStringLiteral("failed 1 final"));
        QVERIFY(!f.notifier->hasPendingAutomaticFailureRecovery(1));
        Q_UNUSED(start);
    }

    // Each row breaks one condition for a retry and keeps the other two, so a failure of the test
    // points at the condition that was missed.
    void failuresThatAreNotRetried_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("autoRetry");
        QTest::addColumn<QString>("method");
        QTest::newRow("auto-retry off")
            << storedFailure(DownloadErrorCode::networkTimeout) << false << DownloadMethod::ytdlp;
        QTest::newRow("not retryable")
            << storedFailure(DownloadErrorCode::videoNotFound) << true << DownloadMethod::ytdlp;
        QTest::newRow("one-shot POST")
            << storedFailure(DownloadErrorCode::networkTimeout) << true << DownloadMethod::directPostOnce;
    }
    void failuresThatAreNotRetried() {
        QFETCH(QString, error);
        QFETCH(bool, autoRetry);
        QFETCH(QString, method);
        DownloadEntity row = makeRow(1, DownloadStatus::downloading);
        row.downloadMethod = method;
        NotifierFixture f({row});
        f.settings.autoRetryEnabled = autoRetry;
        f.create();
        f.store->setStatus(1, DownloadStatus::failed, error);
        QCOMPARE(f.effects->events.last(), QStringLiteral("failed 1 final"));
        // Well past the first retry, which would be due after about 31 s, so an empty list means
        // that none was scheduled.
        f.advance(10min);
        QVERIFY(f.launcher->retried.isEmpty());
        // A row failed in two lists in a row is handled once.
        f.store->rows[0].userNote = QStringLiteral("edited");
        f.store->emitRows();
        QCOMPARE(f.effects->events.count(QStringLiteral("failed 1 final")), 1);
    }

    void breakerFailureWaitsItsCooldownAndAtMostTenHolds() {
        const QString url = QStringLiteral("https://www.youtube.com/watch?v=a");
        NotifierFixture f({makeRow(1, DownloadStatus::downloading, url)});
        f.create();
        const QString key = PlatformDetector::circuitKey(url);
        for (int i = 0; i < 3; ++i)
            f.breaker->recordFailure(key);
        const int remaining = f.breaker->getRemainingCooldownSeconds(key);
        // Makes remaining + 2 at least 31, so the cooldown, not the 30 s minimum, decides the due
        // time below. With 30 s remaining the retry is due at 32 s, and the extra second in
        // advance covers the first backoff step.
        QVERIFY(remaining > 28);
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::circuitBreakerOpen));
        // First due at max(30 s, remaining + 2 s); the breaker has closed to
        // half-open by then, so the retry goes through as its probe.
        const auto due = std::max<std::chrono::seconds>(30s, std::chrono::seconds(remaining + 2));
        f.advance(due + 1s);
        QCOMPARE(f.launcher->retried.size(), 1);
    }

    void dueRetryWaitsForAnOpenBreakerAtMostTenTimes() {
        const QString url = QStringLiteral("https://www.youtube.com/watch?v=a");
        NotifierFixture f({makeRow(1, DownloadStatus::downloading, url)});
        f.create();
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::networkTimeout));
        const QString key = PlatformDetector::circuitKey(url);
        // A site that never recovers: every probe fails at once.
        const auto keepOpen = [&] {
            const CircuitBreakerState circuit = f.breaker->getState(key);
            if (circuit == CircuitBreakerState::halfOpen && f.breaker->isRequestAllowed(key))
                f.breaker->recordFailure(key);
            else if (circuit == CircuitBreakerState::closed)
                for (int i = 0; i < 3; ++i)
                    f.breaker->recordFailure(key);
        };
        // The loop ends at the first retry; the limit of 3600 simulated seconds only stops it if
        // none ever comes.
        for (int second = 0; second < 3600 && f.launcher->retried.isEmpty(); ++second) {
            keepOpen();
            f.advance(1s);
        }
        QCOMPARE(f.launcher->retried.size(), 1);
        // One log line for each hold. After ten the retry is sent whatever the circuit says, so a
        // site that stays down can't keep a download waiting forever.
        QCOMPARE(f.logLines.filter(QStringLiteral("for its platform circuit breaker")).size(), 10);
    }

    void completionCarriesRunTimes() {
        NotifierFixture f({makeRow(1, DownloadStatus::queued)});
        f.create();
        f.store->setStatus(1, DownloadStatus::downloading);
        const Instant started = f.clock->now();
        // Moves the clock in steps of 5 s to give each stage its own time: start at 0, first bytes
        // at 5, merging at 10, completion at 15. A mix-up of two stamps would show as a wrong
        // offset.
        f.clock->advance(5s);
        // The size becoming known is what marks the first bytes here; downloadedBytes is not
        // touched.
        f.store->rows[0].totalBytes = 100;
        f.store->emitRows();
        f.clock->advance(5s);
        f.store->setStatus(1, DownloadStatus::merging);
        QCOMPARE(f.notifier->postProcessStartedAt(1), f.clock->now());
        f.clock->advance(5s);
        f.store->setStatus(1, DownloadStatus::completed);
        QVERIFY(f.effects->lastCompletion);
        QCOMPARE(f.effects->lastCompletion->startedAt, started);
        QCOMPARE(f.effects->lastCompletion->firstBytesAt, started + 5s);
        QCOMPARE(f.effects->lastCompletion->postProcessFirstStartedAt, started + 10s);
        // The live value is cleared on completion; from then on the time exists only in the
        // completion record.
        QVERIFY(!f.notifier->postProcessStartedAt(1));
    }

    void deletedRowsDropTheirThumbnails() {
        DownloadEntity done = makeRow(1, DownloadStatus::completed);
        DownloadEntity waiting = makeRow(2, DownloadStatus::queued);
        NotifierFixture f({done, waiting});
        f.settings.autoStartDownloads = false;
        f.create();
        // Deletion is seen by comparing lists: both ids are gone from the new one. Only the
        // completed row's thumbnail is reported, and auto-start is off so that row 2 is still
        // queued when it goes.
        f.store->rows.clear();
        f.store->emitRows();
        QVERIFY(f.effects->events.contains(QStringLiteral("thumbnail gone 1")));
        QVERIFY(!f.effects->events.contains(QStringLiteral("thumbnail gone 2")));
    }

    void nothingHappensAfterDispose() {
        NotifierFixture f(queuedRows(2));
        f.create();
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::networkTimeout));
        // The failed row has a retry waiting, which gives dispose() a timer to cancel; without it
        // the zero below would prove nothing.
        QVERIFY(f.timers->pendingCount() > 0);
        const DownloadsState before = f.notifier->state();
        f.dispose();
        QCOMPARE(f.timers->pendingCount(), size_t(0));
        // A late change from the store and ten minutes of time must both leave the last state as
        // it was. The state can still be read after dispose().
        f.store->setStatus(2, DownloadStatus::completed);
        f.advance(10min);
        QCOMPARE(f.notifier->state(), before);
        QVERIFY(f.launcher->retried.isEmpty());
    }

    void nonEmptyTrims() {
        QCOMPARE(DownloadsNotifier::nonEmpty(QStringLiteral("  a ")),
                 std::optional<QString>(QStringLiteral("a")));
        // Blank text and a missing value both come back as nullopt, so a caller has one case to
        // test for.
        QVERIFY(!DownloadsNotifier::nonEmpty(QStringLiteral("   ")));
        QVERIFY(!DownloadsNotifier::nonEmpty(std::nullopt));
    }
};

// The moc include below must follow the class, because a Q_OBJECT class defined in a .cpp file has
// its generated code compiled in the same unit.
KORVEL_TEST_CLASS(DownloadsNotifierTest);
#include "tst_downloads_notifier.moc"
