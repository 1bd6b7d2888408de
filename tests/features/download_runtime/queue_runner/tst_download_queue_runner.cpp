/*
 * Drives the download queue runner over a fake table with virtual timers. QueueRig connects the
 * runner to the store, launcher, slots and settings of its QueueTable base; a test sets rows and
 * settings, asks for a pass with process, kick or the end of a hold, and then reads
 * launcher->launched. Parked rows, start errors and dispatch holds are state inside the runner, so
 * the order of calls within a test matters.
 */
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_runtime/data/download_store/vault_routing_gate.h"
#include "features/download_runtime/data/orchestration_control/download_queue_runner.h"
#include "features/download_runtime/domain/runtime/download_queue_view.h"
#include "features/download_runtime/domain/runtime/retry_admissions.h"
#include "notifier_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// The fake table as the queue's list; the rows are read again whenever the
// table holds a new list.
class TableView final : public DownloadQueueView {
public:
    explicit TableView(std::shared_ptr<FakeQueueStore> store)
        : m_store(std::move(store)) {}

    // Returns a reference to the cached member, so a later call that reads the table again changes
    // what an earlier caller sees.
    const DownloadRecords& rows() const override {
        // Compares buffers, not rows. Because m_read shares the buffer of the store's list, a
        // write to that list has to detach into a new buffer, and this check then fails and the
        // rows are read again.
        if (!m_read.isSharedWith(m_store->rows))
            m_records = m_read = m_store->rows;
        return m_records;
    }
    void showError(UserText) override {}

private:
    std::shared_ptr<FakeQueueStore> m_store;
    mutable QList<DownloadEntity> m_read;
    mutable DownloadRecords m_records;
};

// The queue over the fake table, on virtual time, without a vault, a
// breaker or a Wi-Fi rule; `waiting` follows the rows it reports waiting
// for a slot.
struct QueueRig : QueueTable {
    std::shared_ptr<RetryAdmissions> admissions = std::make_shared<RetryAdmissions>();
    std::shared_ptr<VaultRoutingGate> gate = std::make_shared<VaultRoutingGate>(nullptr, RuntimeLog{});
    // Deps is filled by position. The initializer uses admissions and gate, so both must stay
    // declared above queue, while store, launcher, slots and timers already exist in the base.
    std::shared_ptr<DownloadQueueRunner> queue = std::make_shared<DownloadQueueRunner>(DownloadQueueRunner::Deps{
        std::make_shared<FixtureQueueSettings>(settings), gate, std::make_shared<TableView>(store), admissions,
        store, launcher, slots, nullptr, nullptr, nullptr, timers, {}});
    QSet<qint64> waiting;

    explicit QueueRig(QList<DownloadEntity> rows)
        : QueueTable(std::move(rows)) {
        // The lambda keeps a pointer to this rig, so a rig must stay where it was built. On one
        // thread the signal is delivered directly, and waiting is up to date as soon as the
        // runner's call returns.
        QObject::connect(queue.get(), &DownloadQueueRunner::waitingForSlotChanged, queue.get(),
                         [this](const QSet<qint64>& ids) { waiting = ids; });
    }
};

DownloadEntity queuedAt(qint64 id, int position) {
    DownloadEntity row = makeRow(id, DownloadStatus::queued);
    row.queuePosition = position;
    return row;
}

} // namespace

class DownloadQueueRunnerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aParkedReplayRunsInThePassAndAMovedRowDropsIt() {
        DownloadEntity failed = makeRow(1, DownloadStatus::failed);
        failed.errorMessage = storedFailure(DownloadErrorCode::networkTimeout);
        QueueRig rig({failed, makeRow(2, DownloadStatus::paused)});
        int replays = 0;
        const auto replay = [&replays]() -> QCoro::Task<bool> {
            ++replays;
            co_return true;
        };
        rig.queue->park(1, DownloadStatus::failed, replay);
        rig.queue->park(2, DownloadStatus::paused, replay);
        QCOMPARE(rig.waiting, (QSet<qint64>{1, 2}));
        QCOMPARE(rig.queue->parkedStatus(2), std::optional(DownloadStatus::paused));

        // Row 1 still has the status it was parked with and stays; row 2 went from paused to
        // queued, so its replay is dropped and only one replay runs in the pass.
        rig.queue->followStatuses({{1, DownloadStatus::failed}, {2, DownloadStatus::queued}});
        QCOMPARE(rig.waiting, QSet<qint64>{1});
        waitTask(rig.queue->process());
        QCOMPARE(replays, 1);
        QVERIFY(rig.waiting.isEmpty());
        QVERIFY(!rig.queue->holdsRows());
    }

    void aFailedQueuedStartKeepsItsReasonUntilTheRowIsGone() {
        QueueRig rig({makeRow(1, DownloadStatus::queued)});
        rig.launcher->failure = [](const DownloadEntity&) {
            return std::make_exception_ptr(AppException::download(QStringLiteral("No space left")));
        };
        QVERIFY(!waitTask(rig.queue->startQueued(rig.store->rows.first(), std::nullopt, false, 3)));
        // The launcher notes the attempt even though it fails, which shows that the start got that
        // far.
        QCOMPARE(rig.launcher->launched, QList<qint64>{1});
        QVERIFY(rig.queue->queuedStartError(1));
        QVERIFY(rig.queue->holdsRows());
        // A row that is still listed keeps its reason; only its absence from the map, as in the
        // empty one below, clears it.
        rig.queue->forgetGoneRows({{1, DownloadStatus::queued}});
        QVERIFY(rig.queue->queuedStartError(1));
        rig.queue->forgetGoneRows({});
        QVERIFY(!rig.queue->queuedStartError(1));
    }

    // Among many finished rows, the queued ones start in queue order within
    // the free slots, and a row the daemon owns is passed over.
    void queuedRowsAmongFinishedOnesStartInQueueOrder() {
        QList<DownloadEntity> rows;
        for (qint64 id = 100; id < 400; ++id)
            rows << makeRow(id, DownloadStatus::completed);
        // List and id order are both 10, 11, 12, 13, while the queue positions give 12, 11, 10,
        // 13. Row 12 belongs to the daemon and uses up no slot, so the two slots go to 11 and then
        // 10.
        rows.insert(50, queuedAt(10, 2));
        rows.insert(120, queuedAt(11, 1));
        rows.insert(200, queuedAt(12, 0));
        rows.append(queuedAt(13, 3));
        QueueRig rig(rows);
        rig.settings.autoStartDownloads = true;
        rig.settings.maxConcurrentDownloads = 2;
        rig.store->daemonOwned = {12};
        waitTask(rig.queue->process());
        QCOMPARE(rig.launcher->launched, (QList<qint64>{11, 10}));
    }

    void afterStopNoPassStartsAnything() {
        QueueRig rig({makeRow(1, DownloadStatus::queued)});
        rig.settings.autoStartDownloads = true;
        // Three routes to a start are tried around the stop: a row already waiting for a slot, a
        // direct pass and a delayed kick.
        rig.queue->startWhenSlotFree(1);
        rig.queue->stop();
        waitTask(rig.queue->process());
        rig.queue->kick(1ms);
        // Goes well past the 1 ms of the kick, so a timer still armed would have fired by now.
        rig.advance(1s);
        QVERIFY(rig.launcher->launched.isEmpty());
    }

    void theLastHoldToEndRunsAPass() {
        QueueRig rig({makeRow(1, DownloadStatus::queued), makeRow(2, DownloadStatus::queued)});
        rig.settings.autoStartDownloads = true;
        // Holds are counted: two begins need two ends before rows start again.
        rig.queue->beginAutomaticDispatchHold();
        rig.queue->beginAutomaticDispatchHold();
        waitTask(rig.queue->process());
        rig.queue->endAutomaticDispatchHold();
        // Gives a pass that the first end might have posted the chance to run; without it the
        // empty list would prove little.
        QCoreApplication::processEvents();
        QVERIFY(rig.launcher->launched.isEmpty());
        rig.queue->endAutomaticDispatchHold();
        // The last end only sets the pass going and returns nothing to await, so the result is
        // polled.
        QTRY_COMPARE(rig.launcher->launched.size(), 2);
    }
};

KORVEL_TEST_CLASS(DownloadQueueRunnerTest);
#include "tst_download_queue_runner.moc"
