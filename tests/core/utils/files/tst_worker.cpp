#include "core/errors/app_exception.h"
#include "core/platform/thread_priority.h"
#include "core/utils/files/serial_worker.h"
#include "core/utils/files/worker.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <stdexcept>

using namespace korvel;
using korvel::test::waitTask;

namespace {

class OwnError final : public std::runtime_error {
public:
    explicit OwnError(int code)
        : std::runtime_error("own error")
        , code(code)
    {
    }
    int code;
};

} // namespace

class WorkerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The work runs off the calling thread; its value comes back, and so
    // does its error with its own type.
    void theWorkOutcomeComesBackWhole()
    {
        QThread* const caller = QThread::currentThread();
        auto value = [caller] { return QThread::currentThread() != caller; };
        QVERIFY(waitTask(runOnWorker(std::move(value))));

        auto failing = []() -> int { throw OwnError(7); };
        try {
            waitTask(runOnWorker(std::move(failing)));
            QFAIL("the error was lost");
        } catch (const OwnError& error) {
            QCOMPARE(error.code, 7);
        }

        int ran = 0;
        auto quiet = [&ran] { ++ran; };
        waitTask(runOnWorker(std::move(quiet)));
        QCOMPARE(ran, 1);
        auto voidFailing = [] { throw OwnError(3); };
        QVERIFY_THROWS_EXCEPTION(OwnError, waitTask(runOnWorker(std::move(voidFailing))));
    }

    // A thrown value that is no exception still fails the task, as a plain
    // exception carrying its text.
    void aThrownValueBecomesAPlainException()
    {
        auto throwsText = []() -> int { throw QStringLiteral("not an exception"); };
        QVERIFY_THROWS_EXCEPTION(PlainException, waitTask(runOnWorker(std::move(throwsText))));
    }

    // A history's scan runs on its own pool's one thread, below the caller,
    // which keeps its own priority; its errors come back as runOnWorker's do.
    void aBackgroundScanRunsOnOneLoweredThread()
    {
        const int callerNiceness = ThreadPriority::currentNiceness();
        QThread* const caller = QThread::currentThread();
        struct Seen {
            QThread* thread = nullptr;
            int niceness = 0;
        };
        auto look = [] { return Seen{QThread::currentThread(), ThreadPriority::currentNiceness()}; };
        const Seen first = waitTask(runInBackgroundScan(look));
        QVERIFY(first.thread != caller);
#ifdef Q_OS_LINUX
        QCOMPARE(first.niceness, std::max(callerNiceness, ThreadPriority::backgroundNiceness));
#endif
        QCOMPARE(ThreadPriority::currentNiceness(), callerNiceness);
        QCOMPARE(backgroundScanPool().maxThreadCount(), 1);
        // The main pool's threads keep the caller's priority: their jobs may start processes.
        auto plain = [] { return ThreadPriority::currentNiceness(); };
        QCOMPARE(waitTask(runOnWorker(plain)), callerNiceness);

        auto failing = []() -> int { throw OwnError(5); };
        QVERIFY_THROWS_EXCEPTION(OwnError, waitTask(runInBackgroundScan(std::move(failing))));
    }

    // A serial worker runs its jobs in the order posted, on a thread at the
    // poster's weight or, for a whole history's work, below it.
    void aSerialWorkerRunsItsJobsInOrderAtItsWeight_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("plain") << false;
        QTest::newRow("background") << true;
    }

    void aSerialWorkerRunsItsJobsInOrderAtItsWeight()
    {
        QFETCH(bool, background);
        const int callerNiceness = ThreadPriority::currentNiceness();
        PoolSerialWorker worker(background ? PoolSerialWorker::Weight::background : PoolSerialWorker::Weight::plain);
        QMutex lock;
        QList<int> order;
        QList<int> niceness;
        QThread* const caller = QThread::currentThread();
        bool offTheCaller = true;
        for (int i = 0; i < 5; ++i) {
            worker.post([&, i] {
                const QMutexLocker held(&lock);
                order << i;
                niceness << ThreadPriority::currentNiceness();
                offTheCaller = offTheCaller && QThread::currentThread() != caller;
            });
        }
        worker.waitUntilIdle();
        QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4}));
        QVERIFY(offTheCaller);
#ifdef Q_OS_LINUX
        const int expected = background ? std::max(callerNiceness, ThreadPriority::backgroundNiceness) : callerNiceness;
        for (const int seen : niceness)
            QCOMPARE(seen, expected);
#endif
        QCOMPARE(ThreadPriority::currentNiceness(), callerNiceness);
    }
};

KORVEL_TEST_CLASS(WorkerTest);
#include "tst_worker.moc"
