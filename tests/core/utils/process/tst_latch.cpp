#include "core/utils/process/latch.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QTest>

using namespace korvel;

namespace {

// Counts the calls queued to one object as they are delivered.
class QueuedCalls final : public QObject {
public:
    int delivered = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall)
            ++delivered;
        return false;
    }
};

QCoro::Task<> waitThenMark(Latch& latch, bool* resumed) {
    co_await latch.wait();
    *resumed = true;
}

} // namespace

class LatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A waiter resumes from the loop, not inside open(); one that comes once
    // the latch is open does not wait at all.
    void waitersResumeFromTheLoop() {
        Latch latch;
        bool early = false;
        auto waiting = waitThenMark(latch, &early);
        latch.open();
        QVERIFY(!early);
        QTRY_VERIFY(early);
        bool late = false;
        auto after = waitThenMark(latch, &late);
        QVERIFY(late);
    }

    // With no one waiting, opening queues nothing: a latch let go with a call
    // still queued would make Qt search the whole event queue for it, which
    // grows with the square of the rows when every row has a latch.
    void openingWithNoWaiterQueuesNothing() {
        QueuedCalls calls;
        {
            Latch latch;
            latch.installEventFilter(&calls);
            latch.open();
            QCoreApplication::processEvents();
            QCOMPARE(calls.delivered, 0);
        }
        Latch waited;
        waited.installEventFilter(&calls);
        bool resumed = false;
        auto waiting = waitThenMark(waited, &resumed);
        waited.open();
        QTRY_VERIFY(resumed);
        QVERIFY(calls.delivered > 0);
    }
};

KORVEL_TEST_CLASS(LatchTest);
#include "tst_latch.moc"
