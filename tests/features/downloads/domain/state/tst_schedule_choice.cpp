/*
 * Checks the rules for choosing a start time and a repeat. The proposed start is an hour from now,
 * rounded up to a five-minute mark, and a start equal to now is already past. Weekdays are a set
 * of numbers that survives a change of repeat type and is left out when the daily rule is built.
 */
#include "features/downloads/domain/state/schedule_choice.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// The texts name no zone, so Qt reads them as local time; the milliseconds are optional.
QDateTime at(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

class ScheduleChoiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void proposesTheNextFiveMinuteMarkAnHourLater_data() {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("start");
        // 10:07:30 plus an hour is 11:07:30, which rounds up to 11:10.
        QTest::newRow("between marks") << QStringLiteral("2026-03-10T10:07:30") << QStringLiteral("2026-03-10T11:10:00");
        QTest::newRow("on a mark") << QStringLiteral("2026-03-10T10:05:00.000") << QStringLiteral("2026-03-10T11:05:00");
        // Rounding must look at milliseconds too: 11:05:00.001 already belongs to 11:10.
        QTest::newRow("a millisecond past a mark") << QStringLiteral("2026-03-10T10:05:00.001") << QStringLiteral("2026-03-10T11:10:00");
        QTest::newRow("into the next hour") << QStringLiteral("2026-03-10T10:58:10") << QStringLiteral("2026-03-10T12:00:00");
        // 23:58 plus an hour is 00:58 on the 11th, then up to 01:00.
        QTest::newRow("into the next day") << QStringLiteral("2026-03-10T23:58:00") << QStringLiteral("2026-03-11T01:00:00");
    }

    void proposesTheNextFiveMinuteMarkAnHourLater() {
        QFETCH(QString, now);
        QFETCH(QString, start);
        QCOMPARE(defaultScheduleStart(at(now)), at(start));
    }

    void nowCountsAsPast() {
        const QDateTime now = at(QStringLiteral("2026-03-10T10:00:00"));
        QVERIFY(scheduleIsPast(now, now));
        QVERIFY(scheduleIsPast(now.addSecs(-60), now));
        QVERIFY(!scheduleIsPast(now.addMSecs(1), now));
    }

    // The weekly repeat starts on the chosen date's weekday, never loses its
    // last day, keeps its days through other choices, and only it keeps them.
    void weeklyDays() {
        const QDateTime wednesday = at(QStringLiteral("2026-03-11T09:00:00"));
        // Days count from Monday as 1, so an empty weekly set takes 3 from the Wednesday start;
        // daily stays empty.
        QCOMPARE(daysForRecurrence(RecurrenceType::weekly, {}, wednesday), (std::set<qint64>{3}));
        QCOMPARE(daysForRecurrence(RecurrenceType::daily, {}, wednesday), std::set<qint64>{});
        QCOMPARE(toggledScheduleDay({3}, 3), (std::set<qint64>{3}));
        // Holds {1, 3, 5}. Taking 3 out below works because other days remain, unlike the single 3
        // above.
        const std::set<qint64> mondayFriday = toggledScheduleDay(toggledScheduleDay({3}, 1), 5);
        QCOMPARE(toggledScheduleDay(mondayFriday, 3), (std::set<qint64>{1, 5}));
        // Daily hands {1, 5} back unchanged, so a return to weekly finds those days and not
        // Wednesday.
        const std::set<qint64> kept = daysForRecurrence(RecurrenceType::daily, {1, 5}, wednesday);
        QCOMPARE(daysForRecurrence(RecurrenceType::weekly, kept, wednesday), (std::set<qint64>{1, 5}));
        QCOMPARE(scheduleRecurrence(RecurrenceType::daily, kept), (RecurrenceRule{RecurrenceType::daily, {}}));
        QCOMPARE(scheduleRecurrence(RecurrenceType::weekly, kept), (RecurrenceRule{RecurrenceType::weekly, {1, 5}}));
    }
};

KORVEL_TEST_CLASS(ScheduleChoiceTest);
#include "tst_schedule_choice.moc"
