#include "core/network/crash_deduper.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

class CrashDeduperClockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The five-minute window is measured as elapsed time: a wall clock set
    // back an hour neither stretches it nor ends it early.
    void clockSetBackDoesNotStretchTheWindow()
    {
        auto clock = std::make_shared<ManualClock>();
        CrashDeduper deduper(clock);
        const auto boom = std::make_exception_ptr(std::runtime_error("boom"));
        QVERIFY(deduper.shouldReport(boom, std::nullopt));
        clock->advance(-std::chrono::duration_cast<Microseconds>(1h));
        QVERIFY(!deduper.shouldReport(boom, std::nullopt));
        clock->advance(300s);
        QVERIFY(!deduper.shouldReport(boom, std::nullopt));
        clock->advance(1s);
        QVERIFY(deduper.shouldReport(boom, std::nullopt));
    }
};

KORVEL_TEST_CLASS(CrashDeduperClockTest);
#include "tst_crash_deduper_clock.moc"
