#include "features/download_runtime/data/download_store/daemon_apply_chain.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using korvel::test::waitTask;

class DaemonApplyChainTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each run answers its own work's value or error, in the order they came,
    // and a failing work does not stop the ones after it.
    void runsInOrderAndPassesEachOutcomeOn()
    {
        DaemonApplyChain chain;
        QStringList order;
        auto answering = chain.run<int>([&order]() -> QCoro::Task<int> {
            order << "answering";
            co_return 7;
        });
        auto failing = chain.run<int>([&order]() -> QCoro::Task<int> {
            order << "failing";
            throw std::runtime_error("refused");
            co_return 0;
        });
        // A work that throws before it hands out its task.
        auto taskless = chain.run<void>([&order]() -> QCoro::Task<> {
            order << "taskless";
            throw std::runtime_error("no task");
        });
        auto last = chain.run<void>([&order]() -> QCoro::Task<> {
            order << "last";
            co_return;
        });
        QCOMPARE(waitTask(std::move(answering)), 7);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitTask(std::move(failing)));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitTask(std::move(taskless)));
        waitTask(std::move(last));
        QCOMPARE(order, (QStringList{"answering", "failing", "taskless", "last"}));
    }
};

KORVEL_TEST_CLASS(DaemonApplyChainTest);
#include "tst_daemon_apply_chain.moc"
