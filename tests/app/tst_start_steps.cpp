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
        QStringList ran;
        std::vector<StartStep> steps;
        steps.push_back(syncStartStep(QStringLiteral("first"), [&] {
            ran << QStringLiteral("first");
            clock->advance(std::chrono::milliseconds(250));
        }));
        steps.push_back(syncStartStep(QStringLiteral("sync_broken"), [&] {
            clock->advance(std::chrono::milliseconds(7));
            throw std::runtime_error("disk gone");
        }));
        steps.push_back(absentStartStep(QStringLiteral("not_built")));
        steps.push_back({QStringLiteral("async_broken"), [] { return failLater(QStringLiteral("bus gone")); }});
        steps.push_back(syncStartStep(QStringLiteral("last"), [&] {
            ran << QStringLiteral("last");
            clock->advance(std::chrono::milliseconds(1200));
        }, true));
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
        bool laterRan = false;
        std::vector<StartStep> steps;
        steps.push_back({QStringLiteral("root_view"), [] { return failLater(QStringLiteral("no view")); }, true});
        steps.push_back(syncStartStep(QStringLiteral("later"), [&laterRan] { laterRan = true; }));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 test::waitTask(runStartSteps(std::move(steps), std::make_shared<SystemClock>())));
        QVERIFY(!laterRan);
    }
};

KORVEL_TEST_CLASS(StartStepsTest);
#include "tst_start_steps.moc"
