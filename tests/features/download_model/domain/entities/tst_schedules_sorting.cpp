/*
 * Checks how a recurrence rule is parsed and finds its next date, how sorting rules are stored as
 * JSON and read back, and how an expanded name is held to a single file name. Functions ending in
 * _data supply rows, and Qt Test runs the function of the same base name once for each row. The
 * repository tests hand an in-memory preferences object to the repository, then read or change the
 * stored text behind its back.
 */
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/download_model/domain/entities/recurrence_rule.h"
#include "features/download_model/domain/entities/sorting_rule.h"
#include "features/downloads/domain/enum_compare.h"
#include "optional_text_metatype.h"
#include "support/test_registry.h"

#include <QTest>
#include <QTimeZone>
#include <qcorotask.h>

using namespace korvel;


namespace {
// 2026-01-02 is a Friday.
QDateTime at(int day, int hour = 9) { return QDateTime(QDate(2026, 1, day), QTime(hour, 0), Qt::UTC); }

// Values sit in a public hash so that a test can plant a text or inspect what was written. Declare
// it before the repository that uses it, so that it is destroyed later.
class MemoryPreferences final : public SortingRulePreferences {
public:
    std::optional<QString> getString(const QString& key) const override
    {
        return m_values.contains(key) ? std::optional<QString>(m_values.value(key)) : std::nullopt;
    }
    bool setString(const QString& key, const QString& value) override
    {
        if (refuseWrites)
            return false;
        m_values.insert(key, value);
        return true;
    }
    bool refuseWrites = false;
    QHash<QString, QString> m_values;
};

SortingRule rule(const QString& id)
{
    SortingRule r;
    r.id = id;
    r.name = QStringLiteral("Rule ") + id;
    r.condition.platform = QStringLiteral("youtube");
    r.destFolder = QStringLiteral("/media/yt");
    r.order = 2;
    return r;
}
} // namespace

class SchedulesSortingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nextOccurrence_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("expected");
        const QString weekdays = QStringLiteral(R"({"type":"weekdays","daysOfWeek":[]})");
        const QString weekends = QStringLiteral(R"({"type":"weekends","daysOfWeek":[]})");
        const QString weekly = QStringLiteral(R"({"type":"weekly","daysOfWeek":[1,4]})");
        QTest::newRow("weekdays from friday") << weekdays << at(2) << at(5);
        QTest::newRow("weekdays from saturday") << weekdays << at(3) << at(5);
        QTest::newRow("weekdays from sunday") << weekdays << at(4) << at(5);
        QTest::newRow("weekends from friday") << weekends << at(2) << at(3);
        QTest::newRow("weekends from saturday") << weekends << at(3) << at(4);
        // The start day itself does not count: from Sunday the 4th the answer is Saturday the
        // 10th, not the same day.
        QTest::newRow("weekends from sunday") << weekends << at(4) << at(10);
        // Day numbers run from 1 for Monday, so [1,4] means Monday and Thursday. From Monday the
        // 5th the next hit is Thursday the 8th; from there the search wraps into the next week, to
        // Monday the 12th.
        QTest::newRow("weekly monday") << weekly << at(5) << at(8);
        QTest::newRow("weekly thursday") << weekly << at(8) << at(12);
        // Day 9 matches no weekday. Like a missing list, it ends in a step of seven days, from the
        // 5th to the 12th.
        QTest::newRow("weekly out of range") << QStringLiteral(R"({"type":"weekly","daysOfWeek":[9]})") << at(5)
                                             << at(12);
        QTest::newRow("weekly no days") << QStringLiteral(R"({"type":"weekly"})") << at(5) << at(12);
        QTest::newRow("daily") << QStringLiteral(R"({"type":"daily","daysOfWeek":[]})") << at(5, 23) << at(6, 23);
        // A rule without recurrence hands back the start time unchanged, so a caller can't take
        // the result as proof of a later date.
        QTest::newRow("none") << QStringLiteral(R"({"type":"none","daysOfWeek":[]})") << at(5) << at(5);
    }
    void nextOccurrence()
    {
        QFETCH(QString, json);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, expected);
        QCOMPARE(RecurrenceRule::fromJson(json).nextOccurrence(from), expected);
    }

    void daylightSavingStepsAreExactDays()
    {
        const QTimeZone berlin("Europe/Berlin");
        if (!berlin.isValid())
            QSKIP("no time zone data");
        // Berlin moves its clocks forward in the night to 29 March 2026. Adding 86400 seconds to
        // 09:00 therefore shows 10:00 on the next day, while adding a calendar day would show
        // 09:00 after just 23 hours.
        const QDateTime from(QDate(2026, 3, 28), QTime(9, 0), berlin);
        const QDateTime next = RecurrenceRule{RecurrenceType::daily, {}}.nextOccurrence(from);
        QCOMPARE(from.secsTo(next), 86400);
        QCOMPARE(next.time(), QTime(10, 0));
    }

    void recurrenceJson()
    {
        // Type names are case-sensitive: "Daily" is unknown and becomes none, yet the day list is
        // still kept.
        const auto daily = RecurrenceRule::fromJson(QStringLiteral(R"({"type":"Daily","daysOfWeek":[2,1]})"));
        KORVEL_COMPARE_ENUM(daily.type, RecurrenceType::none);
        QCOMPARE(daily.daysOfWeek, (std::set<qint64>{1, 2}));
        QCOMPARE(RecurrenceRule::fromJson(QStringLiteral("not json")), RecurrenceRule{});
        // One unusable day discards the whole rule, type included. A string, a fraction, an object
        // in place of the list and a number too large for a double each give the default rule.
        QCOMPARE(RecurrenceRule::fromJson(QStringLiteral(R"({"type":"daily","daysOfWeek":["1"]})")), RecurrenceRule{});
        QCOMPARE(RecurrenceRule::fromJson(QStringLiteral(R"({"type":"daily","daysOfWeek":[1.5]})")), RecurrenceRule{});
        QCOMPARE(RecurrenceRule::fromJson(QStringLiteral(R"({"type":"daily","daysOfWeek":{}})")), RecurrenceRule{});
        QCOMPARE(RecurrenceRule::fromJson(QStringLiteral(R"({"type":"weekly","daysOfWeek":[1e400]})")),
                 RecurrenceRule{});
        // The days live in an ordered set, so {4, 1} and {1, 4} are the same value, hash alike and
        // are written as [1,4].
        const RecurrenceRule a{RecurrenceType::weekly, {4, 1}};
        const RecurrenceRule b{RecurrenceType::weekly, {1, 4}};
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(a.toJson(), QStringLiteral(R"({"type":"weekly","daysOfWeek":[1,4]})"));
        QCOMPARE(RecurrenceRule::fromJson(a.toJson()), a);
    }

    void repositoryRoundTrip()
    {
        MemoryPreferences prefs;
        SharedPrefsSortingRuleRepository repo(prefs);
        QVERIFY(QCoro::waitFor(repo.getAllRules()).isEmpty());
        const QList<SortingRule> rules{rule(QStringLiteral("a")), rule(QStringLiteral("b"))};
        repo.writeRules(rules);
        QCOMPARE(QCoro::waitFor(repo.getAllRules()), rules);
        QVERIFY(prefs.m_values.value(QStringLiteral("sorting_rules_data"))
                    .startsWith(QStringLiteral(R"([{"id":"a","name":"Rule a","condition":{"platform":"youtube",)"
                                               R"("fileExtension":"","urlContains":""},"destFolder":"/media/yt",)"
                                               R"("renameTemplate":"","isEnabled":true,"order":2})")));
        prefs.refuseWrites = true;
        try {
            repo.writeRules(rules);
            QFAIL("a refused write must fail");
        } catch (const StateError& error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to persist sorting rules"));
        }
    }

    void repositoryReadsDefaultsAndRefusesCorruptLists()
    {
        MemoryPreferences prefs;
        SharedPrefsSortingRuleRepository repo(prefs);
        prefs.m_values.insert(QStringLiteral("sorting_rules_data"),
                              QStringLiteral(R"([{"id":"x","name":"n","condition":{}}])"));
        const auto rules = repo.readRules();
        QCOMPARE(rules.size(), 1);
        QVERIFY(rules[0].isEnabled);
        QCOMPARE(rules[0].order, 0);
        QCOMPARE(rules[0].destFolder, QString());
        const char* corrupt[] = {R"([{"id":"x","name":"n","condition":{},"order":"2"}])", R"([{"name":"n","condition":{}}])",
                                 R"({"id":"x"})", "[", R"([{"id":"x","name":"n","condition":[]}])"};
        for (const char* text : corrupt) {
            prefs.m_values.insert(QStringLiteral("sorting_rules_data"), QString::fromLatin1(text));
            // A malformed shape or a member of the wrong JSON type: refused either way.
            bool refused = false;
            try {
                repo.readRules();
            } catch (const DomainError&) {
                refused = true;
            } catch (const JsonFieldTypeError&) {
                refused = true;
            }
            QVERIFY2(refused, text);
        }
        // The loop leaves its last text in the store, and reading must not clear or rewrite it.
        // Index 4 is the last of five entries, so it has to move if the list grows.
        QCOMPARE(prefs.m_values.value(QStringLiteral("sorting_rules_data")), QString::fromLatin1(corrupt[4]));
    }

    void renamedFileStaysInItsFolder_data()
    {
        QTest::addColumn<QString>("expanded");
        QTest::addColumn<std::optional<QString>>("name");
        using O = std::optional<QString>;
        QTest::newRow("plain") << "Clip - Me.mp4" << O(QStringLiteral("Clip - Me.mp4"));
        // A path is refused as a whole instead of being cut down to its last part, so this gives
        // nullopt and not "passwd".
        QTest::newRow("parent") << "../../etc/passwd" << O();
        QTest::newRow("dot dot") << ".." << O();
        QTest::newRow("backslash") << "..\\x.mp4" << O();
        QTest::newRow("absolute") << "/tmp/x.mp4" << O();
        QTest::newRow("empty") << "  " << O();
        // 300 letters and ".mp4" make 304 bytes. The stem is cut to 251 so that stem and four-byte
        // extension come to 255.
        QTest::newRow("long") << QString(300, QLatin1Char('a')) + QStringLiteral(".mp4")
                              << O(QString(251, QLatin1Char('a')) + QStringLiteral(".mp4"));
    }
    void renamedFileStaysInItsFolder()
    {
        QFETCH(QString, expanded);
        QFETCH(std::optional<QString>, name);
        QCOMPARE(SortingRule::containedFileName(expanded), name);
    }

    void longMultibyteNamesKeepWholeCharacters()
    {
        const QString emoji = QStringLiteral("😀");
        QString name;
        for (int i = 0; i < 100; ++i)
            name += emoji;
        const auto shortened = SortingRule::containedFileName(name + QStringLiteral(".mkv"));
        QVERIFY(shortened);
        QVERIFY(shortened->toUtf8().size() <= 255);
        QVERIFY(shortened->endsWith(QStringLiteral(".mkv")));
        QVERIFY(!shortened->contains(QChar::ReplacementCharacter));
        // The extension leaves 251 of 255 bytes; 62 emoji take 248, and a 63rd would need 252.
        // Cutting inside an emoji would break its four-byte sequence, so the result stops at 252
        // bytes.
        QCOMPARE(shortened->toUtf8().size(), 62 * 4 + 4);
    }
};

KORVEL_TEST_CLASS(SchedulesSortingTest);
#include "tst_schedules_sorting.moc"
