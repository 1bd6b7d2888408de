/*
 * Drives a DownloadQueueRunner over fakes and checks how it replays parked rows, remembers a
 * failed start, and obeys a stop or a dispatch hold. A RunnersRig wires the store, launcher, slot
 * service and host to one FakeQueueStore, so a row changed there is seen by them all. Outcomes are
 * read back from the launcher's list, the host's last report and the runner's own queries. A pass
 * runs either because the test waits on process() or because virtual time and the event loop are
 * moved on.
 */
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/downloads/presentation/download_queue_runner.h"
#include "features/downloads/presentation/vault_routing.h"
#include "notifier_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// The view the queue works for: it lists the fake table and records what it
// is told.
class RecordingHost final : public DownloadQueueRunner::Host {
public:
    explicit RecordingHost(std::shared_ptr<FakeQueueStore> store)
        : m_store(std::move(store)) {}
    QList<UserText> errors;
    QSet<qint64> waiting;

    // Hands out the store's live list by reference, so the runner sees row changes without being
    // told.
    const QList<DownloadEntity>& downloads() const override { return m_store->rows; }
    void showError(UserText text) override { errors << text; }
    // Replaces the set, so it holds the latest report and not a sum of them.
    void waitingForSlotChanged(const QSet<qint64>& ids) override { waiting = ids; }
    bool admittingRetry(qint64) const override { return false; }

private:
    std::shared_ptr<FakeQueueStore> m_store;
};

// The queue runner over the fake table, on virtual time, without a vault, a
// breaker or a Wi-Fi rule.
struct RunnersRig {
    // Members are built in this order and destroyed in reverse: what the queue is given must stand
    // above it.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<FakeQueueStore> store = std::make_shared<FakeQueueStore>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>(store);
    std::shared_ptr<DownloadSlotAdmissionService> slots =
        std::make_shared<DownloadSlotAdmissionService>(store, [](qint64) { return false; });
    SettingsState settings;
    RecordingHost host{store};
    VaultRouting vault{nullptr, {}};
    // The settings are read through the rig at the time of the call, so a test may change them
    // after construction. The lambda holds this, so the rig must not be copied or moved.
    DownloadQueueRunner queue{DownloadQueueRunner::Deps{store, launcher, slots, nullptr, nullptr, nullptr,
                                                        [this] { return settings; }, timers, {}},
                              vault, host};

    explicit RunnersRig(QList<DownloadEntity> rows) {
        // The member initialisers have run by now, so the runner was constructed before these rows
        // were in the store.
        store->rows = std::move(rows);
    }
    void advance(Microseconds by) {
        timers->advance(by);
        // Handling one event can post another, so a single round might leave a chain of steps half
        // done.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

DownloadEntity failedOnTimeout(qint64 id, int retryCount = 0) {
    DownloadEntity row = makeRow(id, DownloadStatus::failed);
    row.retryCount = retryCount;
    row.errorMessage = storedFailure(DownloadErrorCode::networkTimeout);
    return row;
}

} // namespace

class DownloadQueueRunnerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aParkedReplayRunsInThePassAndAMovedRowDropsIt() {
        RunnersRig rig({failedOnTimeout(1), makeRow(2, DownloadStatus::paused)});
        int replays = 0;
        // Both parked rows share this counter, so a replay of the wrong row would show as a count
        // of 2.
        const auto replay = [&replays]() -> QCoro::Task<bool> {
            ++replays;
            co_return true;
        };
        rig.queue.park(1, DownloadStatus::failed, replay);
        rig.queue.park(2, DownloadStatus::paused, replay);
        QCOMPARE(rig.host.waiting, (QSet<qint64>{1, 2}));
        QCOMPARE(rig.queue.parkedStatus(2), std::optional(DownloadStatus::paused));

        // Row 1 still has the status it was parked with and stays. Row 2 was parked as paused and
        // is now queued, so its replay is dropped.
        rig.queue.followStatuses({{1, DownloadStatus::failed}, {2, DownloadStatus::queued}});
        QCOMPARE(rig.host.waiting, QSet<qint64>{1});
        waitTask(rig.queue.process());
        QCOMPARE(replays, 1);
        QVERIFY(rig.host.waiting.isEmpty());
        QVERIFY(!rig.queue.holdsRows());
    }

    void aFailedQueuedStartKeepsItsReasonUntilTheRowIsGone() {
        RunnersRig rig({makeRow(1, DownloadStatus::queued)});
        rig.launcher->failure = [](const DownloadEntity&) {
            return std::make_exception_ptr(AppException::download(QStringLiteral("No space left")));
        };
        QVERIFY(!waitTask(rig.queue.startQueued(rig.store->rows.first(), std::nullopt, false, 3)));
        // The launcher was reached, so the false result comes from the failed launch and not from
        // a refusal before it.
        QCOMPARE(rig.launcher->launched, QList<qint64>{1});
        QVERIFY(rig.queue.queuedStartError(1));
        QVERIFY(rig.queue.holdsRows());
        // The argument lists the rows that still exist: with row 1 in it the error stays, with an
        // empty one it goes.
        rig.queue.forgetGoneRows({{1, DownloadStatus::queued}});
        QVERIFY(rig.queue.queuedStartError(1));
        rig.queue.forgetGoneRows({});
        QVERIFY(!rig.queue.queuedStartError(1));
    }

    void afterStopNoPassStartsAnything() {
        RunnersRig rig({makeRow(1, DownloadStatus::queued)});
        rig.settings.autoStartDownloads = true;
        // The request made before stop(), the direct pass and the later kick must all come to
        // nothing. One second is well past the 1 ms kick.
        rig.queue.startWhenSlotFree(1);
        rig.queue.stop();
        waitTask(rig.queue.process());
        rig.queue.kick(1ms);
        rig.advance(1s);
        QVERIFY(rig.launcher->launched.isEmpty());
    }

    void theLastHoldToEndRunsAPass() {
        RunnersRig rig({makeRow(1, DownloadStatus::queued), makeRow(2, DownloadStatus::queued)});
        rig.settings.autoStartDownloads = true;
        // Holds are counted: two begins need two ends, and the first end must leave the queue
        // held.
        rig.queue.beginAutomaticDispatchHold();
        rig.queue.beginAutomaticDispatchHold();
        waitTask(rig.queue.process());
        rig.queue.endAutomaticDispatchHold();
        // Gives a pass wrongly started by the first end the chance to show itself before the list
        // is checked.
        QCoreApplication::processEvents();
        QVERIFY(rig.launcher->launched.isEmpty());
        rig.queue.endAutomaticDispatchHold();
        QTRY_COMPARE(rig.launcher->launched.size(), 2);
    }
};

KORVEL_TEST_CLASS(DownloadQueueRunnerTest);
#include "tst_download_runners.moc"
