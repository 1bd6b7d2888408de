/*
 * Checks the rules that decide which queued downloads start next and how status changes are
 * reported. Selection filters the rows, sorts them and applies a limit; the circuit breaker can
 * hold dispatch for some seconds; a failed start is either final or may be tried again.
 * diffDownloadLists matches the rows of two snapshots by id and yields transitions, whose methods
 * tell entering, leaving and finishing apart. The functions take their input as arguments, so no
 * queue or store is set up.
 */
#include "features/download_runtime/domain/runtime/queue_selection.h"
#include "features/downloads/domain/state/status_transitions.h"
#include "../download_ids.h"
#include "../enum_compare.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;

namespace {

// The sort keys have equal defaults, so a case needs to set only the keys it is about.
DownloadEntity queued(qint64 id, int priority = 0, std::optional<qint64> position = {},
                      qint64 createdSeconds = 0) {
    DownloadEntity row;
    row.id = id;
    row.status = DownloadStatus::queued;
    row.priority = priority;
    row.queuePosition = position;
    row.createdAt = Instant(std::chrono::seconds(createdSeconds));
    return row;
}

using korvel::test::ids;

} // namespace

class QueueSelectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void queueOrder_data() {
        QTest::addColumn<QList<DownloadEntity>>("rows");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<qint64>>("expected");

        // A position wins over age: row 2 is 40 s older, yet goes first because row 1 has no
        // position.
        QTest::newRow("position before none")
            << QList{queued(1, 0, {}, 50), queued(2, 0, 5, 10)} << 2 << QList<qint64>{2, 1};
        QTest::newRow("newest first without positions")
            << QList{queued(1, 0, {}, 10), queued(2, 0, {}, 20)} << 2 << QList<qint64>{2, 1};
        // Id 7 stays before 3, so the sort must be stable and must not fall back on the id.
        QTest::newRow("equal times keep list order")
            << QList{queued(7, 0, {}, 10), queued(3, 0, {}, 10)} << 2 << QList<qint64>{7, 3};
        // Row 3 has a position and the latest time, but priority -1 puts it last: priority is
        // compared before both.
        QTest::newRow("high priority beats newer normal")
            << QList{queued(1, 0, {}, 99), queued(2, 1, {}, 1), queued(3, -1, 1, 200)} << 3
            << QList<qint64>{2, 1, 3};
        // A limit above the number of rows returns just the rows there are.
        QTest::newRow("positions ascending")
            << QList{queued(1, 0, 9), queued(2, 0, 3)} << 5 << QList<qint64>{2, 1};
        QTest::newRow("limit cuts") << QList{queued(1, 1), queued(2, 0), queued(3, -1)} << 2
                                    << QList<qint64>{1, 2};
        QTest::newRow("limit zero") << QList{queued(1)} << 0 << QList<qint64>{};
        DownloadEntity downloading = queued(4);
        downloading.status = DownloadStatus::downloading;
        DownloadEntity pending = queued(5);
        pending.status = DownloadStatus::pending;
        // The limit of 3 has room for all rows, so only the status filter can drop the first two.
        QTest::newRow("only queued rows") << QList{downloading, pending, queued(6)} << 3 << QList<qint64>{6};
    }
    void queueOrder() {
        QFETCH(QList<DownloadEntity>, rows);
        QFETCH(int, limit);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(ids(selectQueuedDownloadsForDispatch({}, rows, {}, limit)), expected);
    }

    void daemonOwnedAndHeldRowsAreSkipped() {
        // Row 1 is in the owned set and row 3 is held by the callback; either alone is enough to
        // skip a row.
        const QList rows{queued(1), queued(2), queued(3)};
        const auto held = [](const DownloadEntity& row) { return row.id == 3; };
        QCOMPARE(ids(selectQueuedDownloadsForDispatch({1}, rows, held, 10)), QList<qint64>{2});
    }

    void breakerHold_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("probeInFlight");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("expectedSeconds"); // -1: no hold

        // A closed breaker gives no hold, whatever the probe flag and the remaining seconds say.
        QTest::newRow("closed") << int(CircuitBreakerState::closed) << true << 30 << -1;
        // With nothing left the hold is still 2 s; in the next case a second is added to the time
        // left, so 10 gives 11.
        QTest::newRow("open, no cooldown left") << int(CircuitBreakerState::open) << false << 0 << 2;
        QTest::newRow("open, 10 s left") << int(CircuitBreakerState::open) << false << 10 << 11;
        // While a probe is out, other downloads wait 5 s. With none out there is no hold, so a
        // download can go and serve as the probe.
        QTest::newRow("half-open, probe out") << int(CircuitBreakerState::halfOpen) << true << 0 << 5;
        QTest::newRow("half-open, no probe") << int(CircuitBreakerState::halfOpen) << false << 0 << -1;
    }
    void breakerHold() {
        QFETCH(int, state);
        QFETCH(bool, probeInFlight);
        QFETCH(int, remaining);
        QFETCH(int, expectedSeconds);
        const auto hold = breakerDispatchHold(probeInFlight, remaining, CircuitBreakerState(state));
        QCOMPARE(hold ? int(hold->count()) : -1, expectedSeconds);
    }

    void parallelLimitIsCappedAtTen() {
        QCOMPARE(effectiveMaxConcurrent(12), 10);
        QCOMPARE(effectiveMaxConcurrent(3), 3);
    }

    void terminalQueuedStartFailuresAreDecidedByCode() {
        QVERIFY(shouldTerminallyFailQueuedStart(std::make_exception_ptr(browserRecipeMissing())));
        QVERIFY(shouldTerminallyFailQueuedStart(std::make_exception_ptr(browserRecipeInvalid())));
        // The same English text without the code is an ordinary, retryable failure.
        QVERIFY(!shouldTerminallyFailQueuedStart(std::make_exception_ptr(
            AppException::download(QStringLiteral("The saved browser download recipe is invalid.")))));
        // The code alone does not decide either: on a network exception it still counts as
        // retryable.
        QVERIFY(!shouldTerminallyFailQueuedStart(std::make_exception_ptr(
            AppException::network(QStringLiteral("offline"), {}, Json{{"code", "browser_recipe_invalid"}}))));
        QVERIFY(!shouldTerminallyFailQueuedStart(std::make_exception_ptr(std::runtime_error("boom"))));
        // A null exception_ptr can't be rethrown to look at its type, so it needs an answer of its
        // own.
        QVERIFY(!shouldTerminallyFailQueuedStart(nullptr));
    }

    void diffFindsMovedNewAndRemovedRows() {
        DownloadEntity a = queued(1), b = queued(2), c = queued(3);
        DownloadEntity b2 = b;
        b2.status = DownloadStatus::downloading;
        DownloadEntity d = queued(4);
        // Row 1 only moves from place 0 to 1 and is not reported. Row 4 is new at index 0, and row
        // 2 changed status and now sits at index 2, so index refers to the new list. Row 3 is
        // gone.
        const DownloadListDiff diff = diffDownloadLists({a, b, c}, {d, a, b2});
        QCOMPARE(diff.transitions.size(), size_t(2));
        QVERIFY(diff.transitions[0].isNew());
        QCOMPARE(diff.transitions[0].index, 0);
        QVERIFY(diff.transitions[1].entered(DownloadStatus::downloading));
        QCOMPARE(diff.transitions[1].index, 2);
        QCOMPARE(ids(diff.removed), QList<qint64>{3});

        // Rows in place: only the changed row is reported.
        DownloadEntity c2 = c;
        c2.status = DownloadStatus::merging;
        const DownloadListDiff inPlace = diffDownloadLists({a, b, c}, {a, b, c2});
        QCOMPARE(inPlace.transitions.size(), size_t(1));
        QVERIFY(inPlace.transitions[0].enteredPostProcessing());
        QVERIFY(inPlace.removed.isEmpty());

        // The first list: every row is new, in its place.
        const DownloadListDiff first = diffDownloadLists({}, {b2, c});
        QCOMPARE(first.transitions.size(), size_t(2));
        QVERIFY(first.transitions[0].isNew() && first.transitions[1].isNew());
        QCOMPARE(first.transitions[1].index, 1);
        KORVEL_COMPARE_ENUM(first.transitions[0].after, DownloadStatus::downloading);
        QVERIFY(first.removed.isEmpty());
    }

    void transitionFamilies() {
        // Merging and converting are both post-processing, so a step from one to the other neither
        // enters nor leaves it.
        const StatusTransition withinFamily{0, DownloadStatus::merging, DownloadStatus::converting};
        QVERIFY(!withinFamily.enteredPostProcessing());
        QVERIFY(!withinFamily.leftPostProcessing());
        const StatusTransition done{0, DownloadStatus::converting, DownloadStatus::completed};
        QVERIFY(done.leftPostProcessing());
        QVERIFY(done.reachedTerminal());
        // Failed is already terminal, so a later change to cancelled must not count as finishing a
        // second time.
        const StatusTransition again{0, DownloadStatus::failed, DownloadStatus::cancelled};
        QVERIFY(!again.reachedTerminal());
    }
};

KORVEL_TEST_CLASS(QueueSelectionTest);
#include "tst_queue_selection.moc"
