#include "features/player/presentation/latch_opened.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

// A bounded wait on a latch ends whole whichever way it ends: once it has
// answered and the caller lets go of the latch, nothing holds the latch,
// so no wait is left suspended on it.
class TstLatchOpened : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWaitEndsWholeWhicheverWayItEnds_data() {
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<bool>("openDuring");
        QTest::addColumn<bool>("opened");
        QTest::newRow("already open") << true << false << true;
        QTest::newRow("opens in time") << false << true << true;
        QTest::newRow("limit passes") << false << false << false;
    }
    void theWaitEndsWholeWhicheverWayItEnds() {
        QFETCH(bool, openBefore);
        QFETCH(bool, openDuring);
        QFETCH(bool, opened);
        const auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        auto latch = std::make_shared<Latch>();
        const std::weak_ptr<Latch> watched = latch;
        if (openBefore)
            latch->open();

        auto waiting = latchOpenedWithin(latch, std::chrono::milliseconds(100), timers);
        timers->advance(std::chrono::milliseconds(99));
        if (openDuring)
            latch->open();
        else
            timers->advance(std::chrono::milliseconds(1));
        latch.reset();

        QCOMPARE(waitTask(std::move(waiting)), opened);
        QCOMPARE(timers->pendingCount(), size_t(0));
        QVERIFY(watched.expired());
    }
};

KORVEL_TEST_CLASS(TstLatchOpened);
#include "tst_latch_opened.moc"
