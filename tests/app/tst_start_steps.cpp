#include "app/start_steps.h"
#include "support/app_log_capture.h"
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
    void failedStepIsLoggedByNameAndTheNextRuns()
    {
        test::AppLogCapture log;
        QStringList ran;
        std::vector<StartStep> steps;
        steps.push_back(syncStartStep(QStringLiteral("first"), [&ran] { ran << QStringLiteral("first"); }));
        steps.push_back(syncStartStep(QStringLiteral("sync_broken"), [] { throw std::runtime_error("disk gone"); }));
        steps.push_back({QStringLiteral("async_broken"), [] { return failLater(QStringLiteral("bus gone")); }});
        steps.push_back(syncStartStep(QStringLiteral("last"), [&ran] { ran << QStringLiteral("last"); }, true));
        test::waitTask(runStartSteps(std::move(steps)));
        QCOMPARE(ran, QStringList({QStringLiteral("first"), QStringLiteral("last")}));
        const QString text = log.text();
        QVERIFY2(text.contains(QStringLiteral("Start-up step \"sync_broken\" failed")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("disk gone")));
        QVERIFY(text.contains(QStringLiteral("Start-up step \"async_broken\" failed")));
        QVERIFY(text.contains(QStringLiteral("bus gone")));
    }

    void failedCriticalStepEndsTheStartUp()
    {
        bool laterRan = false;
        std::vector<StartStep> steps;
        steps.push_back({QStringLiteral("root_view"), [] { return failLater(QStringLiteral("no view")); }, true});
        steps.push_back(syncStartStep(QStringLiteral("later"), [&laterRan] { laterRan = true; }));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::waitTask(runStartSteps(std::move(steps))));
        QVERIFY(!laterRan);
    }
};

KORVEL_TEST_CLASS(StartStepsTest);
#include "tst_start_steps.moc"
