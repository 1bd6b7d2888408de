#include "core/utils/format/formatters.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {
// Shows the key and its arguments in a stable order.
QString render(const QString& key, const QMap<QString, QString>& arguments)
{
    QStringList parts{key};
    for (auto it = arguments.begin(); it != arguments.end(); ++it)
        parts.append(it.key() + QLatin1Char('=') + it.value());
    return parts.join(QLatin1Char('|'));
}
} // namespace

class FormattersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }

    void duration_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("expected");
        QTest::newRow("59.9 s") << qint64(59'900'000) << u"formatters.durationS|h=0|m=0|s=59"_s;
        QTest::newRow("60 s") << qint64(60'000'000) << u"formatters.durationMs|h=0|m=1|s=0"_s;
        QTest::newRow("1 h 0 min 5 s") << qint64(3'605'000'000) << u"formatters.durationHms|h=1|m=0|s=5"_s;
    }
    void duration()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, expected);
        const Formatters f(QLocale(u"en_US"_s), render, std::make_shared<test::ManualClock>());
        QCOMPARE(f.formatDuration(Microseconds(micros)), expected);
    }

    void speed_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1023") << qint64(1023) << u"1023 B/s"_s;
        QTest::newRow("1024") << qint64(1024) << u"1.00 KB/s"_s;
        QTest::newRow("1048575") << qint64(1048575) << u"1024.00 KB/s"_s;
        QTest::newRow("1048576") << qint64(1048576) << u"1.00 MB/s"_s;
        QTest::newRow("5 GiB") << qint64(5) * 1024 * 1024 * 1024 << u"5.00 GB/s"_s;
    }
    void speed()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(Formatters::formatSpeed(bytes), expected);
    }

    void relativeTime_data()
    {
        QTest::addColumn<qint64>("offsetSeconds");
        QTest::addColumn<QString>("expected");
        const qint64 day = 86400;
        QTest::newRow("30 d 23 h ago") << -(30 * day + 23 * 3600) << u"formatters.relativeTimeDaysAgo|count=30"_s;
        QTest::newRow("31 d ago") << -(31 * day) << u"date"_s;
        QTest::newRow("59 s ago") << qint64(-59) << u"formatters.relativeTimeJustNow"_s;
        QTest::newRow("59 s ahead") << qint64(59) << u"formatters.relativeTimeJustNow"_s;
        QTest::newRow("90 min ahead") << qint64(90 * 60) << u"formatters.relativeTimeInHours|count=1"_s;
        QTest::newRow("5 min ago") << qint64(-300) << u"formatters.relativeTimeMinutesAgo|count=5"_s;
        QTest::newRow("40 d ahead") << 40 * day << u"formatters.relativeTimeInDays|count=40"_s;
    }
    void relativeTime()
    {
        QFETCH(qint64, offsetSeconds);
        QFETCH(QString, expected);
        auto clock = std::make_shared<test::ManualClock>();
        const Formatters f(QLocale(u"en_US"_s), render, clock);
        const QDateTime at = toLocalDateTime(clock->now() + std::chrono::seconds(offsetSeconds));
        QCOMPARE(f.formatRelativeTime(at), expected == "date"_L1 ? f.formatDate(at) : expected);
    }

    void dates()
    {
        const Formatters us(QLocale(u"en_US"_s), render, std::make_shared<test::ManualClock>());
        const Formatters de(QLocale(u"de_DE"_s), render, std::make_shared<test::ManualClock>());
        const QDateTime at(QDate(2026, 12, 17), QTime(15, 4));
        QCOMPARE(us.formatDate(at), u"Dec 17, 2026"_s);
        QVERIFY(us.formatTime(at).contains(u"PM"_s));
        QCOMPARE(de.formatTime(at), u"15:04"_s);
        QVERIFY(de.formatDate(at).startsWith(u"17. Dez"_s));
        QCOMPARE(us.formatDateTime(at), us.formatDate(at) + u" "_s + us.formatTime(at));
    }

    void timestamps()
    {
        const Formatters f(QLocale(u"en_US"_s), render, std::make_shared<test::ManualClock>());
        // Berlin is UTC+1 in winter.
        QCOMPARE(f.formatTimestampTime(u"2026-01-05T08:07:00Z"_s), u"09:07"_s);
        QCOMPARE(f.formatTimestampTime(u"yesterday"_s), u"yesterday"_s);
        QCOMPARE(f.formatTimestampDateTime(u"not a date"_s), u"not a date"_s);
        QVERIFY(f.formatTimestampDateTime(u"2026-01-05T08:07:00Z"_s).startsWith(u"Jan 5, 2026 9:07"_s));
    }
};

KORVEL_TEST_CLASS(FormattersTest);
#include "tst_formatters.moc"
