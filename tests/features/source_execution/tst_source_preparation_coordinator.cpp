/*
 * Tests how the coordinator turns notifications into preparation steps, with at most two running
 * at once under a shared permit pool. HeldSteps records each step as it starts and suspends it
 * until the test calls finish with an outcome, so a test decides the order in which steps end.
 * That outcome tells the coordinator whether to queue the execution again or leave it until the
 * next notify. Work moves on through the event loop, so tests wait for expected progress with QTRY
 * macros or waitTask, and pump events by hand to show that nothing more happens.
 */
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/source_execution/domain/source_preparation_coordinator.h"
#include "features/source_execution/domain/source_preparation_permit_pool.h"
#include "features/source_execution/domain/source_preparation_steps.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using StepOutcome = SourcePreparationStepOutcome;

namespace {

// Lets a test end a step when it chooses, with the outcome it chooses.
class StepRelease final : public QObject {
    Q_OBJECT
public:
    void finish(StepOutcome outcome)
    {
        // Stored before the signal, because the step that the signal resumes reads it through
        // outcome(). The signal itself isn't remembered: finishing a step that has already ended
        // has no effect.
        m_outcome = outcome;
        Q_EMIT released();
    }
    StepOutcome outcome() const { return m_outcome; }

Q_SIGNALS:
    void released();

private:
    StepOutcome m_outcome = StepOutcome::blocked;
};

struct StepCall {
    QString executionId;
    // Shared between this record and the suspended step, so the test can still reach it after the
    // step has ended.
    std::shared_ptr<StepRelease> release;
};

// Steps that wait for the test; a step asked to fail throws once released.
// Recovery answers `recoverable` and counts its calls.
struct HeldSteps final : SourcePreparationSteps {
    // In order of starting, one entry per step and not per execution: an id that runs twice
    // appears twice.
    std::vector<StepCall> calls;
    QStringList failing;
    QStringList recoverable;
    int recoveries = 0;

    QCoro::Task<QStringList> recoverableExecutionIds() override
    {
        ++recoveries;
        co_return recoverable;
    }
    QCoro::Task<StepOutcome> prepareOne(QString executionId) override
    {
        // The call is recorded before the step suspends, so started() includes steps that are
        // still in flight. The coroutine's own pointer keeps the signal's sender alive while it
        // waits.
        auto release = std::make_shared<StepRelease>();
        calls.push_back({executionId, release});
        // Decided when the step starts, so `failing` must be filled before the execution is
        // notified.
        const bool fails = failing.contains(executionId);
        co_await qCoro(release.get(), &StepRelease::released);
        // A failing step throws only after its release, and the outcome given to finish is then
        // ignored.
        if (fails)
            throw std::runtime_error("step broke");
        co_return release->outcome();
    }
    QStringList started() const
    {
        QStringList ids;
        for (const StepCall& call : calls)
            ids << call.executionId;
        return ids;
    }
};

} // namespace

class SourcePreparationCoordinatorTest : public QObject {
    Q_OBJECT

    std::shared_ptr<ProcessWorkAdmissionGate> m_gate;
    // Held by the fixture as well as the coordinator, so a test can take a permit from outside or
    // check that all of them came back.
    std::shared_ptr<SourcePreparationPermitPool> m_pool;
    std::shared_ptr<HeldSteps> m_steps;
    std::shared_ptr<SourcePreparationCoordinator> m_coordinator;
    QStringList m_failures;

    // `call` is the position in the order of starts. In a run of a, b, c, a, finish(3, ...) ends
    // the second step of a. The step must have started already, since at() throws for an index
    // past the end.
    void finish(int call, StepOutcome outcome) { m_steps->calls.at(size_t(call)).release->finish(outcome); }

private Q_SLOTS:
    // Runs before each test and each data row, so no queue, permit or closed gate is inherited.
    // The pool has two permits, the number the expected start orders below depend on.
    void init()
    {
        m_gate = std::make_shared<ProcessWorkAdmissionGate>();
        m_pool = std::make_shared<SourcePreparationPermitPool>(2);
        m_steps = std::make_shared<HeldSteps>();
        m_failures.clear();
        m_coordinator = std::make_shared<SourcePreparationCoordinator>(
            m_steps, m_pool, m_gate, [this](const QString& label, std::exception_ptr) { m_failures << label; });
    }
    // Ends the steps that tests leave suspended, then waits for the coordinator to go idle before
    // dropping it. The loop reaches only steps that have already started, so a test must not
    // finish with executions still queued: those would start later, never be released, and the
    // idle check would time out.
    void cleanup()
    {
        for (const StepCall& call : m_steps->calls)
            call.release->finish(StepOutcome::drained);
        QTRY_VERIFY(m_coordinator->isIdle());
        m_coordinator.reset();
    }

    // a and b take the two permits while c queues. When a ends with more work it goes behind c, so
    // c starts next, and a gets its second turn only once b has ended. That makes the calls 0 = a,
    // 1 = b, 2 = c, 3 = a.
    void executionsTakeTurnsTwoAtATime()
    {
        m_coordinator->notify(QStringLiteral("a"));
        m_coordinator->notify(QStringLiteral("b"));
        m_coordinator->notify(QStringLiteral("c"));
        QTRY_COMPARE(m_steps->started(), (QStringList{"a", "b"}));
        QCOMPARE(m_coordinator->inFlightCount(), 2);
        // More work puts a behind c; b has nothing left.
        finish(0, StepOutcome::moreWork);
        QTRY_COMPARE(m_steps->started(), (QStringList{"a", "b", "c"}));
        finish(1, StepOutcome::drained);
        QTRY_COMPARE(m_steps->started(), (QStringList{"a", "b", "c", "a"}));
        finish(2, StepOutcome::blocked);
        finish(3, StepOutcome::drained);
        QTRY_VERIFY(m_coordinator->isIdle());
        QCOMPARE(m_steps->calls.size(), size_t(4));
    }

    void aNotifyDuringAStepGivesExactlyOneMore_data()
    {
        QTest::addColumn<StepOutcome>("outcome");
        QTest::newRow("blocked") << StepOutcome::blocked;
        QTest::newRow("drained") << StepOutcome::drained;
        QTest::newRow("more work") << StepOutcome::moreWork;
    }
    // The two notifies during step 0 collapse into a single further step, whatever that step's
    // outcome. In the "more work" row the outcome and the notifies ask for the same thing, and the
    // total is still two steps, not three.
    void aNotifyDuringAStepGivesExactlyOneMore()
    {
        QFETCH(StepOutcome, outcome);
        m_coordinator->notify(QStringLiteral("a"));
        QTRY_COMPARE(m_steps->calls.size(), size_t(1));
        m_coordinator->notify(QStringLiteral("a"));
        m_coordinator->notify(QStringLiteral("a"));
        finish(0, outcome);
        QTRY_COMPARE(m_steps->calls.size(), size_t(2));
        finish(1, StepOutcome::drained);
        QTRY_VERIFY(m_coordinator->isIdle());
        QCOMPARE(m_steps->calls.size(), size_t(2));
    }

    void aStoppedExecutionWaitsForTheNextNotify_data()
    {
        QTest::addColumn<StepOutcome>("outcome");
        QTest::newRow("blocked") << StepOutcome::blocked;
        QTest::newRow("drained") << StepOutcome::drained;
    }
    // After "blocked" or "drained" the coordinator goes idle by itself and doesn't poll the
    // execution again; only a new notify starts the second step. That step is left suspended for
    // cleanup() to end.
    void aStoppedExecutionWaitsForTheNextNotify()
    {
        QFETCH(StepOutcome, outcome);
        m_coordinator->notify(QStringLiteral("a"));
        QTRY_COMPARE(m_steps->calls.size(), size_t(1));
        finish(0, outcome);
        waitTask(m_coordinator->whenIdle());
        QCOMPARE(m_steps->calls.size(), size_t(1));
        m_coordinator->notify(QStringLiteral("a"));
        QTRY_COMPARE(m_steps->calls.size(), size_t(2));
    }

    void whenIdleWaitsForTheQueueAndTheSteps()
    {
        // With nothing notified yet, whenIdle completes without any step having to run.
        waitTask(m_coordinator->whenIdle());
        QVERIFY(m_steps->calls.empty());

        m_coordinator->notify(QStringLiteral("a"));
        m_coordinator->notify(QStringLiteral("b"));
        m_coordinator->notify(QStringLiteral("c"));
        bool idle = false;
        // The coordinator and flag are passed as parameters because a coroutine copies its
        // parameters into its frame. The lambda is a temporary destroyed after this statement, so
        // captures would dangle once whenIdle suspends.
        auto waiting = [](std::shared_ptr<SourcePreparationCoordinator> c, bool& flag) -> QCoro::Task<> {
            co_await c->whenIdle();
            flag = true;
        }(m_coordinator, idle);
        QTRY_COMPARE(m_steps->calls.size(), size_t(2));
        finish(0, StepOutcome::drained);
        QTRY_COMPARE(m_steps->calls.size(), size_t(3));
        finish(1, StepOutcome::drained);
        // Only c is still running here. Pumping events gives a waiter that finished too early the
        // chance to set the flag before the check.
        QCoreApplication::processEvents();
        QVERIFY(!idle);
        finish(2, StepOutcome::drained);
        QTRY_VERIFY(idle);
    }

    // A coordinator cannot be built with a part unbound, and says which.
    void refusesToBeBuiltWithoutARequiredPart_data()
    {
        QTest::addColumn<QString>("missing");
        for (const char* part : {"SourcePreparationSteps", "SourcePreparationPermitPool", "ProcessWorkAdmissionGate",
                                 "error sink"})
            QTest::newRow(part) << QString::fromLatin1(part);
    }
    void refusesToBeBuiltWithoutARequiredPart()
    {
        QFETCH(QString, missing);
        // Replaces the named part with a value-initialised one: a null shared_ptr or an empty
        // std::function. The error sink is wrapped in ErrorSink for that reason, as
        // value-initialising the bare lambda's type would give a callable sink and not an empty
        // one.
        const auto unless = [&missing](const char* part, auto value) {
            return missing == QLatin1String(part) ? decltype(value){} : value;
        };
        QString refused;
        try {
            SourcePreparationCoordinator coordinator(
                unless("SourcePreparationSteps", std::shared_ptr<SourcePreparationSteps>(m_steps)),
                unless("SourcePreparationPermitPool", m_pool), unless("ProcessWorkAdmissionGate", m_gate),
                unless("error sink", SourcePreparationCoordinator::ErrorSink([](const QString&, std::exception_ptr) {})));
        } catch (const std::invalid_argument& error) {
            refused = QString::fromUtf8(error.what());
        }
        // If the constructor doesn't throw, `refused` stays empty and this fails, so one check
        // covers both the refusal and its message.
        QVERIFY2(refused.contains(missing), qPrintable(refused));
    }

    void blankIdsAndADisposedCoordinatorDoNothing()
    {
        m_coordinator->notify(QString());
        m_coordinator->notify(QStringLiteral("  "));
        QVERIFY(m_coordinator->isIdle());
        m_coordinator->notify(QStringLiteral("a"));
        m_coordinator->notify(QStringLiteral("b"));
        m_coordinator->notify(QStringLiteral("c"));
        QTRY_COMPARE(m_steps->calls.size(), size_t(2));
        // At this point a and b are in flight and c is queued. Afterwards d is ignored and a's new
        // notify adds no step, and even "more work" from both running steps doesn't bring c or a
        // back. whenIdle still completes, once the two steps have ended.
        m_coordinator->dispose();
        m_coordinator->notify(QStringLiteral("d"));
        m_coordinator->notify(QStringLiteral("a"));
        // The steps in flight end, and neither the queued nor the dirty run.
        finish(0, StepOutcome::moreWork);
        finish(1, StepOutcome::moreWork);
        waitTask(m_coordinator->whenIdle());
        QCOMPARE(m_steps->started(), (QStringList{"a", "b"}));
    }

    void aFailedStepIsReportedAndNotRetried()
    {
        m_steps->failing << QStringLiteral("a");
        m_coordinator->notify(QStringLiteral("a"));
        QTRY_COMPARE(m_steps->calls.size(), size_t(1));
        // The step throws instead of returning "more work", so a isn't queued again. The error
        // sink gets its id as the label, and the permit is returned despite the exception.
        finish(0, StepOutcome::moreWork);
        waitTask(m_coordinator->whenIdle());
        QCOMPARE(m_failures, QStringList{"a"});
        QCOMPARE(m_steps->calls.size(), size_t(1));
        QCOMPARE(m_pool->permitsInUse(), 0);
    }

    void reopenedAdmissionRecoversOnce()
    {
        m_steps->recoverable = {QStringLiteral("old"), QStringLiteral("older")};
        // Closing the gate triggers no recovery; reopening it does. The ids that recovery returns
        // are then started like notified ones, and two permits let both run at once.
        m_gate->setUpdateRequired(true);
        QCoreApplication::processEvents();
        QCOMPARE(m_steps->recoveries, 0);
        m_gate->setUpdateRequired(false);
        QTRY_COMPARE(m_steps->recoveries, 1);
        QTRY_COMPARE(m_steps->started(), (QStringList{"old", "older"}));

        // A lease taken and given back with no notification between is no closing.
        AdmissionLease quit = m_gate->tryAcquireQuit();
        QVERIFY(quit);
        quit.reset();
        // There is no condition to wait for when nothing should happen, so several rounds of
        // events give an unwanted second recovery time to show itself.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(m_steps->recoveries, 1);
    }

    void theLiveWatchTakesOneOfTheSharedPermits()
    {
        auto release = std::make_shared<StepRelease>();
        std::function<QCoro::Task<int>()> probe = [release]() -> QCoro::Task<int> {
            co_await qCoro(release.get(), &StepRelease::released);
            co_return 1;
        };
        auto holding = m_pool->withPermit(probe);
        // withPermit runs the probe up to its first suspension before returning, so the permit is
        // taken without any event processing.
        QCOMPARE(m_pool->permitsInUse(), 1);
        m_coordinator->notify(QStringLiteral("a"));
        m_coordinator->notify(QStringLiteral("b"));
        QTRY_COMPARE(m_steps->calls.size(), size_t(1));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(m_steps->calls.size(), size_t(1));
        // The count is two although only a's step has begun: b has been picked up and is waiting
        // for the permit held by the probe. Releasing the probe lets b start while a is still
        // running.
        QCOMPARE(m_coordinator->inFlightCount(), 2);
        release->finish(StepOutcome::drained);
        QCOMPARE(waitTask(std::move(holding)), 1);
        QTRY_COMPARE(m_steps->started(), (QStringList{"a", "b"}));
    }

    void permitsPassInArrivalOrder()
    {
        SourcePreparationPermitPool pool(1);
        QStringList order;
        auto first = std::make_shared<StepRelease>();
        std::vector<QCoro::Task<int>> holders;
        for (const QString& name : {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}) {
            std::function<QCoro::Task<int>()> action = [name, first, &order]() -> QCoro::Task<int> {
                order << name;
                if (name == QLatin1String("first"))
                    co_await qCoro(first.get(), &StepRelease::released);
                if (name == QLatin1String("second"))
                    throw std::runtime_error("second broke");
                co_return 0;
            };
            holders.push_back(pool.withPermit(action));
        }
        // "first" ran as far as its co_await and holds the only permit, so the other two actions
        // haven't been entered yet.
        QCOMPARE(order, QStringList{"first"});
        QCOMPARE(pool.waiterCount(), 2);
        first->finish(StepOutcome::drained);
        waitTask(std::move(holders[0]));
        // "second" throws while holding the permit. The permit still passes on to "third", and the
        // pool ends with none in use.
        QVERIFY(failureOf(std::move(holders[1])));
        waitTask(std::move(holders[2]));
        QCOMPARE(order, (QStringList{"first", "second", "third"}));
        QCOMPARE(pool.permitsInUse(), 0);
    }
};

KORVEL_TEST_CLASS(SourcePreparationCoordinatorTest);
#include "tst_source_preparation_coordinator.moc"
