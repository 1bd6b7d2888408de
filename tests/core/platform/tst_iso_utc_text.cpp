/*
 * Checks isoUtcText against Qt's own ISO formatting with milliseconds over a table of instants,
 * given as microseconds from the epoch on either side of zero.
 */
#include "core/platform/clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class IsoUtcTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The text is QDateTime's, so what was stored before reads the same.
    void theTextIsQDateTimesOwn_data()
    {
        QTest::addColumn<qint64>("microseconds");
        QTest::newRow("the epoch") << qint64(0);
        QTest::newRow("a recent instant") << qint64(1'765'000'000'123'456);
        // Has a part below the millisecond before the epoch: -1'234'567 µs lies between -1235 ms
        // and -1234 ms, so rounding down and rounding towards zero give different texts.
        QTest::newRow("before the epoch") << qint64(-1'234'567);
        QTest::newRow("a leap day") << qint64(951'782'400'000'000) + 86'399'999'999;
        QTest::newRow("the last millisecond of a year") << qint64(1'704'067'199'999'000);
        QTest::newRow("year 1") << qint64(-62'135'596'800'000'000);
        QTest::newRow("year 9999") << qint64(253'402'300'799'999'000);
        // One millisecond after the row above, where the year first needs five digits.
        QTest::newRow("past year 9999") << qint64(253'402'300'800'000'000);
        QTest::newRow("before year 0") << qint64(-62'198'755'200'000'001);
    }
    void theTextIsQDateTimesOwn()
    {
        QFETCH(qint64, microseconds);
        const Instant at{Microseconds(microseconds)};
        QCOMPARE(isoUtcText(at), toUtcDateTime(at).toString(Qt::ISODateWithMs));
    }
};

KORVEL_TEST_CLASS(IsoUtcTextTest);
#include "tst_iso_utc_text.moc"
