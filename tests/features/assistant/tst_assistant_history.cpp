/*
 * Checks how the assistant's session list is searched, filtered, grouped by date and given its
 * time labels. Sessions are built by hand and passed straight to the domain functions, with no
 * backend or model in between. The date tests hand in their own "now", mostly noon(), so the day
 * of the run does not matter. Times go in as ISO text, the form the functions parse, and come out
 * as groups or labels. The label tests pass counted() in place of real translations, so a result
 * names the key and the count that were chosen.
 */
#include "features/assistant/domain/assistant_history.h"
#include "support/test_registry.h"

#include <QTest>
#include <QTimeZone>

using namespace korvel;

namespace {

// The braces fill the response by position. All four values are strings, so a swapped title and
// status would still compile and only show up as odd test results.
SessionListResponse summary(const QString& id, const QString& title, const QString& status, const QString& updatedAt)
{
    return {id, title, status, updatedAt};
}

// Stands in for the translator. It drops the key's part before the first dot and appends the
// count, so a key ending in ".relativeTimeHoursAgo" with 1 gives "relativeTimeHoursAgo:1". A key
// without a dot would leave nothing before the colon.
QString counted(const QString& key, qint64 count)
{
    return QStringLiteral("%1:%2").arg(key.section(u'.', 1), QString::number(count));
}

// Noon of 14 March 2025 where the test runs.
QDateTime noon() { return QDateTime(QDate(2025, 3, 14), QTime(12, 0)); }

// A local QDateTime is written without an offset, as in "2025-03-14T12:00:00", so the code under
// test has to read such text as local time.
QString iso(const QDateTime& time) { return time.toString(Qt::ISODate); }

} // namespace

class AssistantHistoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void greetingByHour_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("key");
        QTest::newRow("midnight") << 0 << "assistant.greetingMorning";
        QTest::newRow("11") << 11 << "assistant.greetingMorning";
        QTest::newRow("12") << 12 << "assistant.greetingAfternoon";
        QTest::newRow("17") << 17 << "assistant.greetingAfternoon";
        QTest::newRow("18") << 18 << "assistant.greetingEvening";
    }
    // The rows sit on both sides of each change: 11 is still morning and 12 is afternoon, 17 is
    // still afternoon and 18 is evening.
    void greetingByHour()
    {
        QFETCH(int, hour);
        QFETCH(QString, key);
        QCOMPARE(greetingKey(hour), key);
    }

    void searchFoldsCaseAndFilterKeepsStatus()
    {
        const QList<SessionListResponse> sessions{summary("1", "Speed up downloads", "active", {}),
                                                  summary("2", "speed limits", "escalated", {}),
                                                  summary("3", "", "active", {}),
                                                  summary("4", "Quality", "closed", {})};
        // Reduces a list to its ids in order, so the comparisons below also catch a filter that
        // reorders sessions.
        const auto ids = [](const QList<SessionListResponse>& list) {
            QStringList out;
            for (const auto& s : list)
                out << s.id;
            return out;
        };
        QCOMPARE(ids(filterSessions(sessions, "speed", AssistantHistoryFilter::all)), QStringList({"1", "2"}));
        QCOMPARE(ids(filterSessions(sessions, "Speed", AssistantHistoryFilter::all)), QStringList({"1", "2"}));
        // An empty query lets every title through, the empty one of session 3 included, so here
        // the status alone decides.
        QCOMPARE(ids(filterSessions(sessions, "", AssistantHistoryFilter::active)), QStringList({"1", "3"}));
        QCOMPARE(ids(filterSessions(sessions, "", AssistantHistoryFilter::escalated)), QStringList({"2"}));
        // An untitled session never matches a search, whatever its card reads.
        QCOMPARE(ids(filterSessions(sessions, "chat", AssistantHistoryFilter::all)), QStringList());
        // The query is matched as one piece of text, space included: "speed u" is found in "Speed
        // up downloads" but not in "speed limits".
        QCOMPARE(ids(filterSessions(sessions, "speed u", AssistantHistoryFilter::all)), QStringList({"1"}));
    }

    // Each group leaves out its start and takes in its end. Seen from noon of 14 March, today
    // begins after 00:00 of that day, yesterday runs up to and including that midnight, and this
    // week takes in 00:00 of the 13th but not the moment 604800 seconds before midnight. Text that
    // is no date falls into the oldest group.
    void groupsFollowLocalMidnight_data()
    {
        QTest::addColumn<QString>("updatedAt");
        QTest::addColumn<int>("group");
        const QDateTime midnight(QDate(2025, 3, 14), QTime(0, 0));
        QTest::newRow("one second after midnight") << iso(midnight.addSecs(1)) << int(SessionDateGroup::today);
        QTest::newRow("midnight itself") << iso(midnight) << int(SessionDateGroup::yesterday);
        QTest::newRow("a day before midnight") << iso(midnight.addSecs(-86400)) << int(SessionDateGroup::thisWeek);
        QTest::newRow("an hour after the week's start") << iso(midnight.addSecs(-604800 + 3600))
                                                        << int(SessionDateGroup::thisWeek);
        QTest::newRow("the week's start") << iso(midnight.addSecs(-604800)) << int(SessionDateGroup::older);
        QTest::newRow("unreadable") << "yesterday-ish" << int(SessionDateGroup::older);
        QTest::newRow("missing") << "" << int(SessionDateGroup::older);
        // The same kind of moment written in UTC. In Tokyo it reads as 15:01 on 13 March, yet it
        // must count as today because it is one minute past the local midnight.
        QTest::newRow("with a zone") << midnight.addSecs(60).toUTC().toString(Qt::ISODateWithMs)
                                     << int(SessionDateGroup::today);
    }
    void groupsFollowLocalMidnight()
    {
        QFETCH(QString, updatedAt);
        QFETCH(int, group);
        const QList<SessionGroup> groups = groupSessions({summary("1", "t", "active", updatedAt)}, noon());
        QCOMPARE(groups.size(), 1);
        QCOMPARE(int(groups.first().group), group);
    }

    // The oldest session is passed first but its group comes last, while "a" and "b" keep the
    // order they were given in. Yesterday and this week have no sessions and so no group.
    void groupsKeepTheListOrderAndLeaveOutEmptyOnes()
    {
        const QDateTime now = noon();
        const QList<SessionGroup> groups = groupSessions(
            {summary("old", "", "active", "2020-01-01T00:00:00Z"), summary("a", "", "active", iso(now.addSecs(-60))),
             summary("b", "", "active", iso(now.addSecs(-120)))},
            now);
        // A failed QCOMPARE leaves the test at once, so the indexing below only runs when both
        // groups exist.
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].group, SessionDateGroup::today);
        QCOMPARE(groups[0].sessions[0].id, QStringLiteral("a"));
        QCOMPARE(groups[0].sessions[1].id, QStringLiteral("b"));
        QCOMPARE(groups[1].group, SessionDateGroup::older);
    }

    // The card and the pane agree below 24 hours and part from there. The card counts days until
    // the seventh and then writes month/day/year, while the pane goes straight to day/month/year.
    void cardAndPaneTimes_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("pane");
        QTest::newRow("30 s") << 30LL << "relativeTimeMinutesAgo:0" << "relativeTimeMinutesAgo:0";
        QTest::newRow("59 min") << 59 * 60LL << "relativeTimeMinutesAgo:59" << "relativeTimeMinutesAgo:59";
        QTest::newRow("60 min") << 60 * 60LL << "relativeTimeHoursAgo:1" << "relativeTimeHoursAgo:1";
        // 1439 minutes are 23.98 hours; the count is cut down to 23, not rounded up to a day.
        QTest::newRow("23 h 59") << (24 * 60 - 1) * 60LL << "relativeTimeHoursAgo:23" << "relativeTimeHoursAgo:23";
        QTest::newRow("24 h") << 24 * 3600LL << "relativeTimeDaysAgo:1" << "13/3/2025";
        // Both texts mean 7 March: the card puts the month first, the pane the day.
        QTest::newRow("7 days") << 7 * 24 * 3600LL << "3/7/2025" << "7/3/2025";
        // A negative age puts the session five minutes in the future. The label stops at 0 minutes
        // and does not show -5.
        QTest::newRow("a clock behind the backend") << -300LL << "relativeTimeMinutesAgo:0" << "relativeTimeMinutesAgo:0";
    }
    void cardAndPaneTimes()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, card);
        QFETCH(QString, pane);
        const QString at = noon().addSecs(-secondsAgo).toUTC().toString(Qt::ISODate);
        QCOMPARE(sessionCardTime(at, noon(), counted), card);
        QCOMPARE(sessionDateLine(at, noon(), counted), pane);
    }

    void unreadableTimesShowAsSent()
    {
        QCOMPARE(sessionCardTime("soon", noon(), counted), QStringLiteral("soon"));
        QCOMPARE(sessionDateLine("", noon(), counted), QString());
    }

    void datesUseTheLocalDay()
    {
        // 22:30 UTC is already the next day east of UTC; the date follows the local day.
        qputenv("TZ", "Asia/Tokyo");
        // The C library takes up a changed TZ at tzset(). In Tokyo, nine hours ahead, 22:30 UTC on
        // 1 March is 07:30 on 2 March.
        tzset();
        const QString at = QStringLiteral("2025-03-01T22:30:00Z");
        // Built after the zone change, so this is noon in Tokyo, 18 days on: far enough for both
        // functions to write a date.
        const QDateTime later = QDateTime(QDate(2025, 3, 20), QTime(12, 0));
        const QString card = sessionCardTime(at, later, counted);
        const QString pane = sessionDateLine(at, later, counted);
        // The override goes before the comparisons, because a failing QCOMPARE returns immediately
        // and would leave later tests running in Tokyo time.
        qunsetenv("TZ");
        tzset();
        QCOMPARE(card, QStringLiteral("3/2/2025"));
        QCOMPARE(pane, QStringLiteral("2/3/2025"));
    }
};

KORVEL_TEST_CLASS(AssistantHistoryTest);
#include "tst_assistant_history.moc"
