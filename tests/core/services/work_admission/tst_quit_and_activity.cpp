/*
 * Checks how running work is summed up, how a slow activity probe is cut off, and how a quit is
 * negotiated with the user and the gate. The quit tests drive a QuitWorkHandoff through callbacks
 * that stand for measuring the work and asking the question, then look at both the answer and the
 * state left in the gate. Time comes from manual timers, so no test waits on a real clock.
 */
#include "core/services/work_admission/active_work_activity.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/services/work_admission/quit_work_handoff.h"
#include "core/providers/async_value.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The shell's side of a quit: counts that the test changes and a user who
// answers as told, keeping every question asked.
struct QuitScript {
    QList<QuitWorkCounts> counts; // one per measurement, the last repeats
    bool answer = true;
    QList<QuitWorkCounts> asked;
    int measurements = 0;

    QuitWorkHandoff handoff(ProcessWorkAdmissionGate* gate)
    {
        // The callbacks keep a pointer to this script, so the script has to outlive the handoff
        // made from it.
        return QuitWorkHandoff(
            [gate] { return gate; },
            [this](bool) -> QCoro::Task<QuitWorkCounts> {
                // With two entries the measurements read index 0, 1, 1, 1 and so on. The list
                // needs at least one entry, as an empty one would give index -1.
                const int index = std::min<int>(measurements++, counts.size() - 1);
                co_return counts[index];
            },
            [this](QuitWorkCounts measured, QuitWorkCounts) -> QCoro::Task<bool> {
                asked << measured;
                co_return answer;
            });
    }
};

} // namespace

class QuitAndActivityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void summary()
    {
        const ActiveWorkActivity activity = summarizeActiveWork(0, {1, 2, 3}, 1, 0, 5, {2, 3, 9}, 2);
        QCOMPARE(activity.downloads, 3);
        QCOMPARE(activity.unpausableDownloads, 4);
        QCOMPARE(activity.taskCountWithoutConversions(), 4);
        QVERIFY(activity.blocksMandatoryInstall());
        // The third and fourth arguments are 1 and 2 here against 1 and 0 above. All the rest is
        // zero or empty, so this pair is what gets refused.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, summarizeActiveWork(0, {}, 1, 2, 0, {}));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, summarizeActiveWork(-1, {}, 0, 0, 0, {}));
        QVERIFY(!summarizeActiveWork(0, {}, 0, 0, 0, {}).hasActiveWork());
    }

    void boundedProbe()
    {
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto ready = []() -> QCoro::Task<int> { co_return 4; };
        QCOMPARE(waitTask(boundedActivityProbe(ready(), false, timers)), 4);

        auto never = [timers]() -> QCoro::Task<int> {
            co_await timers->delay(std::chrono::hours(1));
            co_return 1;
        };
        auto bounded = boundedActivityProbe(never(), false, timers);
        // Two seconds are enough to trip the bound while the probe's own delay still has almost an
        // hour to go, so the failure can only come from the bound.
        timers->advance(std::chrono::seconds(2));
        QVERIFY(failureOf(std::move(bounded)));
        timers->advance(std::chrono::hours(1)); // lets the abandoned probe end
    }

    void quitHandoff_data()
    {
        QTest::addColumn<QList<QuitWorkCounts>>("counts");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QList<QuitWorkCounts>>("asked");
        QTest::addColumn<bool>("quits");
        using C = QuitWorkCounts;
        QTest::newRow("nothing running") << QList<C>{{0, 0}} << true << QList<C>{} << true;
        QTest::newRow("asks once") << QList<C>{{0, 2}} << true << QList<C>{{0, 2}} << true;
        // A yes to two tasks does not cover three: the second measurement gives {0, 3} and the
        // user is asked anew. Later measurements repeat {0, 3}, so no third question follows.
        QTest::newRow("asks again when a third starts")
            << QList<C>{{0, 2}, {0, 3}} << true << QList<C>{{0, 2}, {0, 3}} << true;
        // Here the count falls from 2 to 1, which the first yes already covers.
        QTest::newRow("one finished meanwhile") << QList<C>{{0, 2}, {0, 1}} << true << QList<C>{{0, 2}} << true;
        QTest::newRow("refused") << QList<C>{{1, 2}} << false << QList<C>{{1, 2}} << false;
    }
    void quitHandoff()
    {
        QFETCH(QList<QuitWorkCounts>, counts);
        QFETCH(bool, answer);
        QFETCH(QList<QuitWorkCounts>, asked);
        QFETCH(bool, quits);
        ProcessWorkAdmissionGate gate;
        QuitScript script{counts, answer};
        QuitWorkHandoff handoff = script.handoff(&gate);
        QCOMPARE(waitTask(handoff.run()), quits);
        QCOMPARE(script.asked, asked);
        // On a yes the lease is still held after run() has returned, so that no new work starts
        // before the application is gone.
        QCOMPARE(gate.quitLeaseHeld(), quits);
        QCOMPARE(bool(gate.tryAcquireWork()), !quits); // a refusal re-opens the gate
    }

    void quitDuringInstallGoesOnWithoutALease()
    {
        ProcessWorkAdmissionGate gate;
        // This lease must stay in a local variable, since a dropped lease is released. While it is
        // held the gate gives out no quit lease, and the handoff has to answer yes without one.
        AdmissionLease install = gate.tryAcquireInstall();
        QuitScript script{{{0, 1}}, true};
        QuitWorkHandoff handoff = script.handoff(&gate);
        QVERIFY(waitTask(handoff.run()));
        QVERIFY(!gate.quitLeaseHeld());
        QVERIFY(!handoff.quitLease());
    }

    void concurrentQuitsShareOneQuestion()
    {
        ProcessWorkAdmissionGate gate;
        int questions = 0;
        FlightSignal answered;
        QuitWorkHandoff handoff(
            [&gate] { return &gate; }, [](bool) -> QCoro::Task<QuitWorkCounts> { co_return QuitWorkCounts{0, 2}; },
            [&](QuitWorkCounts, QuitWorkCounts) -> QCoro::Task<bool> {
                ++questions;
                co_await qCoro(&answered, &FlightSignal::done);
                co_return true;
            });
        auto first = handoff.run();
        auto second = handoff.run();
        // The question stays open until this signal, so the second run starts while the first is
        // still unanswered. It has to join that question instead of asking its own, and both get
        // the same yes.
        Q_EMIT answered.done();
        QVERIFY(waitTask(std::move(first)));
        QVERIFY(waitTask(std::move(second)));
        QCOMPARE(questions, 1);
    }
};

KORVEL_TEST_CLASS(QuitAndActivityTest);
#include "tst_quit_and_activity.moc"
