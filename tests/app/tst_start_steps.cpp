#include "app/start_steps.h"
#include "support/app_log_capture.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <QTimer>
#include <qcorotask.h>
#include <qcorotimer.h>
#include <stdexcept>

using namespace korvel;

namespace {

// Fails only after it has given the loop a turn, as a step that awaits does.
QCoro::Task<> failLater(QString message)
{
    QTimer timer;
    timer.start(0);
    co_await timer;
    throw std::runtime_error(message.toStdString());
}

// Steps that say they ran, move the clock as far as they took, and fail
// where the test wants them to.
class StepScript {
public:
    explicit StepScript(std::shared_ptr<test::ManualClock> clock)
        : clock(std::move(clock))
    {
    }
    std::shared_ptr<test::ManualClock> clock;
    QStringList ran;

    void first()
    {
        ran << QStringLiteral("first");
        clock->advance(std::chrono::milliseconds(250));
    }
    void syncBroken()
    {
        clock->advance(std::chrono::milliseconds(7));
        throw std::runtime_error("disk gone");
    }
    QCoro::Task<> asyncBroken() { return failLater(QStringLiteral("bus gone")); }
    QCoro::Task<> noView() { return failLater(QStringLiteral("no view")); }
    void last()
    {
        ran << QStringLiteral("last");
        clock->advance(std::chrono::milliseconds(1200));
    }
};

} // namespace

class StartStepsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each step's line carries its own time, also for a step that failed
    // and one that awaited; an absent step keeps its place and says so.
    void stepsAreTimedAndAFailedOneIsSkipped()
    {
        test::AppLogCapture log;
        const auto clock = std::make_shared<test::ManualClock>();
        StepScript script(clock);
        const QStringList& ran = script.ran;
        std::vector<StartStep> steps;
        steps.push_back(memberStartStep(QStringLiteral("first"), &script, &StepScript::first));
        steps.push_back(memberStartStep(QStringLiteral("sync_broken"), &script, &StepScript::syncBroken));
        steps.push_back(absentStartStep(QStringLiteral("not_built")));
        steps.push_back(memberStartStep(QStringLiteral("async_broken"), &script, &StepScript::asyncBroken));
        steps.push_back(memberStartStep(QStringLiteral("last"), &script, &StepScript::last, true));
        test::waitTask(runStartSteps(std::move(steps), clock));
        QCOMPARE(ran, QStringList({QStringLiteral("first"), QStringLiteral("last")}));
        const QString text = log.text();
        // A failure's block shows its error before the line.
        const QStringList expected{QStringLiteral("[Boot] first done in 250 ms"),
                                   QStringLiteral("disk gone"),
                                   QStringLiteral("[Boot] Start-up step \"sync_broken\" failed after 7 ms; start-up goes on"),
                                   QStringLiteral("[Boot] not_built: not present in this build"),
                                   QStringLiteral("bus gone"),
                                   QStringLiteral("[Boot] Start-up step \"async_broken\" failed after 0 ms; start-up goes on"),
                                   QStringLiteral("[Boot] last done in 1200 ms")};
        qsizetype at = 0;
        for (const QString& line : expected) {
            at = text.indexOf(line, at);
            QVERIFY2(at >= 0, qPrintable(line + QStringLiteral(" not in order in:\n") + text));
        }
        QVERIFY(!text.contains(QStringLiteral("not_built done")));
    }

    void failedCriticalStepEndsTheStartUp()
    {
        StepScript script(std::make_shared<test::ManualClock>());
        std::vector<StartStep> steps;
        steps.push_back(memberStartStep(QStringLiteral("root_view"), &script, &StepScript::noView, true));
        steps.push_back(memberStartStep(QStringLiteral("later"), &script, &StepScript::last));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 test::waitTask(runStartSteps(std::move(steps), std::make_shared<SystemClock>())));
        QVERIFY(script.ran.isEmpty());
    }

    // A step over an owner that lives beside a guard runs nothing once the
    // guard is gone; the steps after it still run.
    void aGuardedStepWaitsForNothingOnceItsGuardIsGone()
    {
        StepScript script(std::make_shared<test::ManualClock>());
        auto guard = std::make_unique<QObject>();
        std::vector<StartStep> steps;
        steps.push_back(memberStartStep(QStringLiteral("kept"), &script, &StepScript::first, false, guard.get()));
        test::waitTask(runStartSteps(std::move(steps), script.clock));
        steps.clear();
        steps.push_back(memberStartStep(QStringLiteral("dropped"), &script, &StepScript::first, false, guard.get()));
        steps.push_back(memberStartStep(QStringLiteral("unguarded"), &script, &StepScript::last));
        guard.reset();
        test::waitTask(runStartSteps(std::move(steps), script.clock));
        QCOMPARE(script.ran, QStringList({QStringLiteral("first"), QStringLiteral("last")}));
    }
};

KORVEL_TEST_CLASS(StartStepsTest);
#include "tst_start_steps.moc"
