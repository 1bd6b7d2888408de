/*
 * Checks the turn-taking of executions that each need a series of preparation steps, with no more
 * than two steps in flight at once. notify() announces work for an execution and finished()
 * reports how its step ended; both return the ids whose step is to start now, so the tests read
 * the schedule from the return values. An id that has to wait is kept in a queue and comes back
 * from a later finished(). No step really runs, so each one ends exactly where the test says so.
 */
#include "features/executions/data/source_preparation_coordinator.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;
using StepOutcome = SourcePreparationStepOutcome;

// The coordinator hands out steps and hears how they ended; the test plays
// its owner, running nothing.
class SourcePreparationCoordinatorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SourcePreparationCoordinator> m_coordinator;

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so no queue or running step carries
    // over.
    void init() { m_coordinator = std::make_unique<SourcePreparationCoordinator>(); }

    void executionsTakeTurnsTwoAtATime()
    {
        QCOMPARE(m_coordinator->notify(u"a"_s), QStringList{u"a"_s});
        QCOMPARE(m_coordinator->notify(u"b"_s), QStringList{u"b"_s});
        // Both places are taken, so c is queued. The empty list means "nothing to start now", not
        // that the notify was lost.
        QCOMPARE(m_coordinator->notify(u"c"_s), QStringList{});
        QCOMPARE(m_coordinator->inFlightCount(), 2);
        // More work puts a behind c; b has nothing left.
        QCOMPARE(m_coordinator->finished(u"a"_s, StepOutcome::moreWork), QStringList{u"c"_s});
        QCOMPARE(m_coordinator->finished(u"b"_s, StepOutcome::drained), QStringList{u"a"_s});
        // A blocked step gives up its place like a drained one. The queue is empty and c is not
        // tried again by itself, so nothing starts.
        QCOMPARE(m_coordinator->finished(u"c"_s, StepOutcome::blocked), QStringList{});
        QVERIFY(!m_coordinator->isIdle());
        QCOMPARE(m_coordinator->finished(u"a"_s, StepOutcome::drained), QStringList{});
        QVERIFY(m_coordinator->isIdle());
    }

    // Three of these outcomes would stop the execution, and moreWork would continue it anyway.
    // With a notify in between, each must lead to one further step, not to none and not to two.
    void aNotifyDuringAStepGivesExactlyOneMore_data()
    {
        QTest::addColumn<StepOutcome>("outcome");
        QTest::newRow("blocked") << StepOutcome::blocked;
        QTest::newRow("drained") << StepOutcome::drained;
        QTest::newRow("awaiting a choice") << StepOutcome::awaitingChoice;
        QTest::newRow("more work") << StepOutcome::moreWork;
    }
    void aNotifyDuringAStepGivesExactlyOneMore()
    {
        QFETCH(StepOutcome, outcome);
        QCOMPARE(m_coordinator->notify(u"a"_s), QStringList{u"a"_s});
        // The step of a is still running, so these two notifies are only remembered, and
        // remembered as one.
        QCOMPARE(m_coordinator->notify(u"a"_s), QStringList{});
        QCOMPARE(m_coordinator->notify(u"a"_s), QStringList{});
        QCOMPARE(m_coordinator->finished(u"a"_s, outcome), QStringList{u"a"_s});
        // Nothing is returned this time, which shows that the two notifies did not add up to two
        // more steps.
        QCOMPARE(m_coordinator->finished(u"a"_s, StepOutcome::drained), QStringList{});
        QVERIFY(m_coordinator->isIdle());
    }

    // The moreWork outcome is not in this table because it hands the execution out again without a
    // notify.
    void aStoppedExecutionWaitsForTheNextNotify_data()
    {
        QTest::addColumn<StepOutcome>("outcome");
        QTest::newRow("blocked") << StepOutcome::blocked;
        QTest::newRow("drained") << StepOutcome::drained;
        QTest::newRow("awaiting a choice") << StepOutcome::awaitingChoice;
    }
    void aStoppedExecutionWaitsForTheNextNotify()
    {
        QFETCH(StepOutcome, outcome);
        QCOMPARE(m_coordinator->notify(u"a"_s), QStringList{u"a"_s});
        QCOMPARE(m_coordinator->finished(u"a"_s, outcome), QStringList{});
        // Idle means that no step is queued or running. An execution that is blocked or awaits a
        // choice does not hold it up.
        waitTask(m_coordinator->whenIdle());
        QCOMPARE(m_coordinator->notify(u"a"_s), QStringList{u"a"_s});
    }

    // A report of a step that was never handed out changes nothing.
    void anUnknownStepReportIsIgnored()
    {
        QCOMPARE(m_coordinator->notify(u"a"_s), QStringList{u"a"_s});
        // The outcome is moreWork because that would queue z if the report were believed. The
        // count below shows that the place held by a was not freed either.
        QCOMPARE(m_coordinator->finished(u"z"_s, StepOutcome::moreWork), QStringList{});
        QCOMPARE(m_coordinator->inFlightCount(), 1);
    }

    void whenIdleWaitsForTheQueueAndTheSteps()
    {
        // With nothing queued or running there is nothing to wait for, so this ends without any
        // report.
        waitTask(m_coordinator->whenIdle());
        (void)m_coordinator->notify(u"a"_s);
        (void)m_coordinator->notify(u"b"_s);
        (void)m_coordinator->notify(u"c"_s);
        bool idle = false;
        // The lambda object is gone at the end of this statement while its coroutine is still
        // suspended, so captures would dangle. The coordinator and the flag are therefore passed
        // as parameters, which live in the coroutine itself and refer to objects that outlast the
        // wait.
        auto waiting = [](SourcePreparationCoordinator& c, bool& flag) -> QCoro::Task<> {
            co_await c.whenIdle();
            flag = true;
        }(*m_coordinator, idle);
        QCOMPARE(m_coordinator->finished(u"a"_s, StepOutcome::drained), QStringList{u"c"_s});
        QCOMPARE(m_coordinator->finished(u"b"_s, StepOutcome::drained), QStringList{});
        // Gives a waiter that was woken too early the chance to set the flag; c is still in flight
        // here.
        QCoreApplication::processEvents();
        QVERIFY(!idle);
        (void)m_coordinator->finished(u"c"_s, StepOutcome::drained);
        // Waiters resume on a later turn, never inside the report.
        QVERIFY(!idle);
        QTRY_VERIFY(idle);
    }

    void blankIdsAndADisposedCoordinatorStartNothing()
    {
        QCOMPARE(m_coordinator->notify(QString()), QStringList{});
        QCOMPARE(m_coordinator->notify(u"  "_s), QStringList{});
        QVERIFY(m_coordinator->isIdle());
        (void)m_coordinator->notify(u"a"_s);
        (void)m_coordinator->notify(u"b"_s);
        (void)m_coordinator->notify(u"c"_s);
        // At this point a and b are in flight and c is queued.
        m_coordinator->dispose();
        QCOMPARE(m_coordinator->notify(u"d"_s), QStringList{});
        // Before dispose() this would have earned a another step after the running one.
        QCOMPARE(m_coordinator->notify(u"a"_s), QStringList{});
        // The steps in flight are still reported, and neither the queued nor the dirty run.
        QCOMPARE(m_coordinator->finished(u"a"_s, StepOutcome::moreWork), QStringList{});
        QCOMPARE(m_coordinator->finished(u"b"_s, StepOutcome::moreWork), QStringList{});
        // The queued c never ran, yet the wait ends: disposing leaves only the steps in flight to
        // wait for.
        waitTask(m_coordinator->whenIdle());
    }
};

KORVEL_TEST_CLASS(SourcePreparationCoordinatorTest);
#include "tst_source_preparation_coordinator.moc"
