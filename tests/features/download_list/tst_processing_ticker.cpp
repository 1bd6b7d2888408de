/*
 * Drives ProcessingTicker with a manual timer source, so time moves only through advance and the
 * tick counts are exact. One ticker goes from inactive to active and back, and each count includes
 * the ticks before it.
 */
#include "features/download_list/presentation/processing_ticker.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

class ProcessingTickerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ticksOnlyWhileActive() {
        auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        ProcessingTicker ticker(timers);
        QSignalSpy ticks(&ticker, &ProcessingTicker::tick);
        ticker.sync(false);
        timers->advance(5s);
        QCOMPARE(ticks.count(), 0);

        ticker.sync(true);
        timers->advance(1500ms);
        QCOMPARE(ticks.count(), 1);
        // A rebuild while ticking keeps the one timer and its phase.
        ticker.sync(true);
        QCOMPARE(timers->pendingCount(), size_t(1));
        // 1500 ms plus 500 ms reaches the two-second tick; a restarted timer would have only 500
        // ms behind it and stay silent.
        timers->advance(500ms);
        QCOMPARE(ticks.count(), 2);

        ticker.sync(false);
        QVERIFY(!ticker.isTicking());
        timers->advance(5s);
        QCOMPARE(ticks.count(), 2);
    }
};

KORVEL_TEST_CLASS(ProcessingTickerTest);
#include "tst_processing_ticker.moc"
