/*
 * Pins down who may start work and when, for a gate that hands out leases for work, output,
 * install and quit. Output permits are requested through probes, because a request may stay
 * queued; the other leases are given or refused on the spot. The tests move the gate between open,
 * quitting, installing, update required and disposed, and check which requests wait, which fail
 * and which pass in each state. A lease counts until it is released or dropped, so the tests keep
 * it in a variable for as long as it should hold the gate.
 */
#include "core/services/work_admission/process_work_admission_gate.h"
#include "permit_probe.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

class WorkAdmissionGateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void capacityIsClamped_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("stored");
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -3 << 1;
        QTest::newRow("in range") << 3 << 3;
        QTest::newRow("nine") << 9 << 4;
    }
    void capacityIsClamped()
    {
        QFETCH(int, requested);
        QFETCH(int, stored);
        ProcessWorkAdmissionGate gate;
        // The stored capacity stays between 1 and 4. A capacity of 0 would leave queued requests
        // waiting for a slot that never comes.
        gate.setOutputCapacity(requested);
        QCOMPARE(gate.outputCapacity(), stored);
    }

    void raisingCapacityAdmitsWaitersAtOnce()
    {
        ProcessWorkAdmissionGate gate;
        // A new gate has a single output slot, so the first request takes it and the second
        // queues.
        auto first = requestPermit(gate, false);
        auto second = requestPermit(gate, false);
        settle();
        QVERIFY(first->granted());
        QVERIFY(!second->done);
        // Nothing has been released, so the larger capacity alone must wake the queue.
        gate.setOutputCapacity(2);
        settle();
        QVERIFY(second->granted());
    }

    void downloadOutputBlocksTheHeadOfTheLine()
    {
        ProcessWorkAdmissionGate gate;
        // With three slots, capacity is not what holds the line. Download 2 waits because download
        // 1 is still writing its output, and the conversion waits because the queue is served
        // strictly from the head.
        gate.setOutputCapacity(3);
        auto running = requestPermit(gate, true, 1);
        auto waitingDownload = requestPermit(gate, true, 2);
        auto conversion = requestPermit(gate, false);
        settle();
        QVERIFY(running->granted());
        QVERIFY(!waitingDownload->done);
        QVERIFY(!conversion->done); // two slots free, yet it waits its turn
        QCOMPARE(gate.waitingOutputDownloadIds(), QSet<qint64>{2});
        QVERIFY(gate.hasQueuedOutput(2));

        // This unblocks the head, and the conversion behind it follows in the same pass, as two
        // permits fit into three slots.
        running->lease->release();
        settle();
        QVERIFY(waitingDownload->granted());
        QVERIFY(conversion->granted());
        QVERIFY(gate.waitingOutputDownloadIds().isEmpty());
    }

    void installWaitsForEveryWorkLease()
    {
        ProcessWorkAdmissionGate gate;
        AdmissionLease light = gate.acquireLightOutput();
        QVERIFY(!gate.tryAcquireInstall());
        light->release();
        light->release(); // twice is harmless
        // If the second release counted again, the total would not be 0 here, and the install
        // checks below would rest on a wrong count.
        QCOMPARE(gate.workLeaseCount(), 0);

        auto permit = requestPermit(gate, false);
        settle();
        QVERIFY(permit->granted());
        QVERIFY(!gate.tryAcquireInstall());
        permit->lease->release();
        QVERIFY(gate.tryAcquireInstall());
    }

    void quitHoldsWorkAndReopensInOrder()
    {
        ProcessWorkAdmissionGate gate;
        gate.setOutputCapacity(2);
        QSignalSpy changed(&gate, &ProcessWorkAdmissionGate::changed);
        AdmissionLease quit = gate.tryAcquireQuit();
        QVERIFY(quit);
        QVERIFY(!gate.tryAcquireWork());
        QVERIFY(!gate.tryAcquireQuit());
        QVERIFY_THROWS_EXCEPTION(ProcessWorkAdmissionClosed, gate.acquireLightOutput());
        // During a quit, permit requests wait instead of failing, while the immediate calls above
        // are refused or throw. A quit can still be called off, and the waiting requests then go
        // on.
        auto first = requestPermit(gate, true, 1);
        auto second = requestPermit(gate, false);
        settle();
        QVERIFY(!first->done);
        QVERIFY(!second->done);
        // The spy was there before the quit lease was taken, so neither taking it nor queueing
        // behind it emits the signal.
        QCOMPARE(changed.count(), 0);

        quit->release();
        settle();
        QVERIFY(first->granted());
        QVERIFY(second->granted());
        // One signal for the reopening, although two requests were admitted by it.
        QCOMPARE(changed.count(), 1);
        QVERIFY(gate.tryAcquireWork());
    }

    void installRefusesQueuedAndNewRequests()
    {
        ProcessWorkAdmissionGate gate;
        AdmissionLease install = gate.tryAcquireInstall();
        QVERIFY(install);
        QVERIFY(!gate.tryAcquireQuit());
        QVERIFY(!gate.tryAcquireWork());
        // Unlike a quit, an install fails the request instead of leaving it in the queue.
        auto request = requestPermit(gate, true, 5);
        settle();
        QVERIFY(request->failedWith<ProcessWorkAdmissionClosed>());
        // Created only now, so that it counts the release and nothing from the steps before.
        QSignalSpy changed(&gate, &ProcessWorkAdmissionGate::changed);
        install->release();
        QCOMPARE(changed.count(), 1);
    }

    void updateRequiredHoldsAllButRecovery()
    {
        ProcessWorkAdmissionGate gate;
        QSignalSpy changed(&gate, &ProcessWorkAdmissionGate::changed);
        gate.setUpdateRequired(true);
        // Setting the same value again is no change and must not emit a second time.
        gate.setUpdateRequired(true);
        QCOMPARE(changed.count(), 1);

        // A required update stops conversions but lets download output and light output through,
        // so that downloads already under way can be finished.
        auto conversion = requestPermit(gate, false);
        auto download = requestPermit(gate, true, 7);
        settle();
        QVERIFY(conversion->failedWith<ProcessWorkAdmissionClosed>());
        QVERIFY(download->granted());
        QVERIFY(gate.acquireLightOutput());

        // Having an output permit for download 7 does not make it a recovery, so new work for it
        // is still refused.
        QVERIFY(!gate.tryAcquireWork(7));
        // Inside the recovery the exemption covers exactly the ids passed in: 7 gets a work lease,
        // 8 does not.
        std::function<QCoro::Task<bool>(RecoveryScope)> recover = [&](RecoveryScope) -> QCoro::Task<bool> {
            co_return gate.tryAcquireWork(7) && !gate.tryAcquireWork(8) && gate.isRecovering(7)
                && !gate.isRecovering(8);
        };
        QVERIFY(waitTask(gate.recoverDownloads<bool>({7}, recover)));
        QVERIFY(!gate.tryAcquireWork(7)); // the recovery ended with the action
        QVERIFY(!gate.isRecovering(7));

        std::function<QCoro::Task<int>()> work = []() -> QCoro::Task<int> { co_return 1; };
        QVERIFY(failureOf(gate.runWithWorkAdmission<int>(work)));
    }

    void runWithWorkAdmissionReleasesOnFailure()
    {
        ProcessWorkAdmissionGate gate;
        std::function<QCoro::Task<int>()> failing = [&]() -> QCoro::Task<int> {
            // The work throws only if it sees its own lease counted. Were it run without one, it
            // would return 0 and the check for a failure below would catch that.
            if (gate.workLeaseCount() == 1)
                throw std::runtime_error("boom");
            co_return 0;
        };
        QVERIFY(failureOf(gate.runWithWorkAdmission<int>(failing)));
        QCOMPARE(gate.workLeaseCount(), 0);
    }

    void cancellingAQueuedRequestLetsTheNextIn()
    {
        ProcessWorkAdmissionGate gate;
        auto holder = requestPermit(gate, false);
        auto cancelled = requestPermit(gate, true, 3);
        auto next = requestPermit(gate, false);
        settle();
        QCOMPARE(gate.waitingOutputDownloadIds(), QSet<qint64>{3});
        // The cancelled request stands at the head, ahead of next. It must leave the queue with
        // its own error, yet next goes on waiting, because the holder still has the only slot.
        cancelled->cancellation->cancel();
        settle();
        QVERIFY(cancelled->failedWith<ProcessCancelledException>());
        QVERIFY(gate.waitingOutputDownloadIds().isEmpty());
        QVERIFY(!next->done);
        holder->lease->release();
        settle();
        QVERIFY(next->granted());
        next->cancellation->cancel(); // after admission: the holder keeps it
        QVERIFY(!next->lease->released());
    }

    void unsettledOutputsReleaseOnce()
    {
        ProcessWorkAdmissionGate gate;
        // An unknown id is ignored, so a caller need not know whether the output was ever
        // retained.
        gate.releaseSettledOutput(QStringLiteral("unknown"));
        AdmissionLease lease = gate.acquireLightOutput();
        QStringList order;
        // The test keeps its own reference to this lease, so "lease" gets into the list only if
        // the gate releases it explicitly, not because the last reference went away.
        auto tracked = std::make_shared<ProcessAdmissionLease>([&] { order << QStringLiteral("lease"); });
        gate.retainUnsettledOutput(QStringLiteral("w1"), tracked, [&] { order << QStringLiteral("reservation"); });
        // A second entry under the same id is refused and leaves the first in place, as the
        // release below still runs both of its steps.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, gate.retainUnsettledOutput(QStringLiteral("w1"), lease));
        gate.releaseSettledOutput(QStringLiteral("w1"));
        // The entry is gone after the first call, so this one adds nothing to the order: the lease
        // first, then the reservation.
        gate.releaseSettledOutput(QStringLiteral("w1"));
        QCOMPARE(order, (QStringList{QStringLiteral("lease"), QStringLiteral("reservation")}));
    }

    void disposeRefusesEverything()
    {
        ProcessWorkAdmissionGate gate;
        auto holder = requestPermit(gate, false);
        auto queued = requestPermit(gate, false);
        settle();
        // Disposing fails what is queued, and requests made afterwards fail as well instead of
        // waiting for a slot.
        gate.dispose();
        settle();
        QVERIFY(queued->failedWith<ProcessWorkAdmissionClosed>());
        QVERIFY_THROWS_EXCEPTION(ProcessWorkAdmissionClosed, gate.acquireLightOutput());
        auto later = requestPermit(gate, true, 1);
        settle();
        QVERIFY(later->failedWith<ProcessWorkAdmissionClosed>());
    }

    void droppedLeaseGivesItsSlotBack()
    {
        ProcessWorkAdmissionGate gate;
        {
            // Never released by hand: leaving the scope drops the last reference, and that has to
            // give the lease back.
            AdmissionLease forgotten = gate.acquireLightOutput();
        }
        QCOMPARE(gate.workLeaseCount(), 0);
    }
};

KORVEL_TEST_CLASS(WorkAdmissionGateTest);
#include "tst_work_admission_gate.moc"
