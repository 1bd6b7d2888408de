/*
 * Pins down the rules that turn published incidents and local failure facts into what a user is
 * shown: which incident and fix apply to a failed row, how long a flag lives, when sign-in is held
 * back, and which corrections, card lines and advice appear. Incidents are built as JSON and
 * parsed by IncidentDto::fromJson, so these tests depend on the parser as well. Times are offsets
 * from one constant, which keeps the wall clock out of the results. Table tests pair a _data slot
 * with the slot it is named after, which runs once per row.
 */
#include "features/incidents/domain/feed_advice.h"
#include "features/support/domain/incident_rules.h"
#include "incident_time_text.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::StringLiterals;

namespace {

const Instant kNow = Instant(std::chrono::seconds(1'765'000'000));

using korvel::test::iso;

// Lays extra over a default incident that was published 48 hours and updated 2 hours before kNow.
// A key in extra replaces the whole default value, so passing a new last_update_at leaves
// published_at alone.
IncidentDto incident(Json extra = Json::object())
{
    Json json{{"id", "i1"},          {"rev", 2},     {"site", "youtube"}, {"error_code", "botWall"},
              {"state", "testing"},  {"cause", "site_change"},           {"advice", "wait"},
              {"published_at", iso(kNow - std::chrono::hours(48)).toStdString()},
              {"last_update_at", iso(kNow - std::chrono::hours(2)).toStdString()}};
    for (const auto& [key, value] : extra.items())
        json[key] = value;
    return IncidentDto::fromJson(json, toUtcDateTime(kNow));
}

Json fix(const char* platform, const char* engineMin, Instant at)
{
    return Json{{"platform", platform}, {"engine_min", engineMin}, {"at", iso(at).toStdString()}};
}

// The id 7 is the one the FailedRow values in the rule tests carry; deviceCard overwrites it
// because it needs two failures told apart.
FailureFacts factsAt(Instant at, std::optional<QString> engine)
{
    FailureFacts facts;
    facts.id = u"7"_s;
    facts.at = at;
    facts.engine = std::move(engine);
    return facts;
}

} // namespace

class IncidentRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionAtLeast_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("atLeast");
        // Pieces compare as numbers, not as text: 1 equals 01, and 10 beats 9. As text, 2025.1.9
        // would sort after 2025.1.10, which the row named "smaller" rules out.
        QTest::newRow("leading zeros") << u"2025.1.10"_s << u"2025.01.9"_s << true;
        QTest::newRow("missing pieces are zero") << u"2025.1"_s << u"2025.1.0.0"_s << true;
        QTest::newRow("blank against empty") << u"  "_s << u""_s << false;
        QTest::newRow("no digits against 1") << u"abc"_s << u"1"_s << false;
        // The rc3 suffix does not put a version below its plain number, so a release candidate of
        // 1.2 already meets a minimum of 1.2.
        QTest::newRow("release candidate") << u"1.2rc3"_s << u"1.2"_s << true;
        QTest::newRow("smaller") << u"2025.1.9"_s << u"2025.1.10"_s << false;
        QTest::newRow("empty minimum") << u"0.1"_s << u""_s << true;
    }

    void versionAtLeast()
    {
        QFETCH(QString, version);
        QFETCH(QString, minimum);
        QFETCH(bool, atLeast);
        // Needs the korvel:: prefix: inside the class the bare name finds this test slot, which
        // hides the function.
        QCOMPARE(korvel::versionAtLeast(version, minimum), atLeast);
    }

    void fixesAndFailuresDespiteThem()
    {
        const Instant fixedAt = kNow - std::chrono::hours(10);
        const IncidentDto twoFixes = incident({{"fixed", Json::array({fix("windows", "2025.1.1", fixedAt),
                                                                      fix("windows", "2025.2.1", fixedAt),
                                                                      fix("linux", "2026.1.1", kNow)})}});
        // Expected is the first windows entry, although a later one asks for 2025.2.1 and the
        // linux one has a newer date.
        QCOMPARE(fixFor(twoFixes)->engineMin, u"2025.1.1"_s);
        // A failure counts as despite the fix if it comes after the fix date and its engine
        // reaches the minimum. At fixedAt itself it does not count, one second later it does, and
        // engine 2024.12.1 is too old even ten hours later. Without facts the answer is no.
        QVERIFY(!failedDespiteFix(twoFixes, factsAt(fixedAt, u"2025.1.1"_s)));
        QVERIFY(failedDespiteFix(twoFixes, factsAt(fixedAt + std::chrono::seconds(1), u"2025.1.1"_s)));
        QVERIFY(!failedDespiteFix(twoFixes, factsAt(kNow, u"2024.12.1"_s)));
        QVERIFY(!failedDespiteFix(twoFixes, std::nullopt));
        // The first version, 2024.1.1, is below the minimum in both of these calls, so the second
        // one decides: with 2025.1.1 the fix is ready, with none the result is engineNotYet. An
        // incident without fixes gives noFix even for 2030.1.1.
        QCOMPARE(fixEligibility(twoFixes, u"2024.1.1"_s, u"2025.1.1"_s), FixEligibility::ready);
        QCOMPARE(fixEligibility(twoFixes, u"2024.1.1"_s, std::nullopt), FixEligibility::engineNotYet);
        QCOMPARE(fixEligibility(incident(), u"2030.1.1"_s, std::nullopt), FixEligibility::noFix);
    }

    void theFirstMatchingIncidentDecides()
    {
        const Instant fixedAt = kNow - std::chrono::hours(10);
        IncidentFeedDto feed;
        feed.incidents << incident({{"id", "first"}, {"fixed", Json::array({fix("windows", "2025.1.1", fixedAt)})}})
                       << incident({{"id", "second"}});
        const FailedRow row{u"7"_s, u"youtube"_s, u"botWall"_s, kNow};
        // The facts show a failure after the first incident's fix, on an engine that reaches its
        // minimum. That rules the first incident out, and the search must not fall through to the
        // second, which also matches the row: the result is empty.
        QVERIFY(!incidentForRow(row, feed, factsAt(kNow, u"2025.1.1"_s), false, false));
        QCOMPARE(incidentForRow(row, feed, std::nullopt, false, false)->id, u"first"_s);
        // Either flag alone is enough to give no incident for a row that matched a moment ago.
        QVERIFY(!incidentForRow(row, feed, std::nullopt, true, false));
        QVERIFY(!incidentForRow(row, feed, std::nullopt, false, true));
        // Site names match by exact case, so YouTube does not find youtube.
        QVERIFY(!incidentForRow({u"7"_s, u"YouTube"_s, u"botWall"_s, kNow}, feed, std::nullopt, false, false));
    }

    void flagStatus_data()
    {
        QTest::addColumn<int>("publishedDaysAfterFlag");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("status");
        // The flag was set 8 days ago; -1 means no incident.
        QTest::newRow("no incident") << -1 << QString() << false << int(FlagStatus::expired);
        // Three days after the flag is five days before kNow. At an age of 8 days the flag would
        // be expired on its own, as the row above shows, so the open incident is what keeps it
        // live.
        QTest::newRow("open incident 3 days later") << 3 << u"testing"_s << false << int(FlagStatus::live);
        QTest::newRow("fixed for this platform") << 3 << u"testing"_s << true << int(FlagStatus::fixReady);
        QTest::newRow("finished without fix") << 3 << u"cant_fix"_s << false << int(FlagStatus::expired);
        // Day 9 lies past the deadline, so not even a fix for this platform revives the flag.
        QTest::newRow("published after the deadline") << 9 << u"testing"_s << true << int(FlagStatus::expired);
    }

    void flagStatus()
    {
        QFETCH(int, publishedDaysAfterFlag);
        QFETCH(QString, state);
        QFETCH(bool, fixed);
        QFETCH(int, status);
        TellMeFlag flag{u"youtube"_s, u"botWall"_s, kNow - std::chrono::days(8)};
        std::optional<IncidentDto> matched;
        if (publishedDaysAfterFlag >= 0) {
            Json extra{{"state", state.toStdString()},
                       {"published_at", iso(flag.at + std::chrono::days(publishedDaysAfterFlag)).toStdString()}};
            if (fixed)
                extra["fixed"] = Json::array({fix("windows", "", kNow)});
            matched = incident(extra);
        }
        // Compared as int because the data column holds int; the prefix is needed because this
        // slot hides the function.
        QCOMPARE(int(korvel::flagStatus(flag, matched, kNow)), status);
        // Runs for every row though it uses none of the row's data: without an incident the flag
        // is still live after 6 days, while the first row has it expired after 8.
        QCOMPARE(korvel::flagStatus(flag, std::nullopt, flag.at + std::chrono::days(6)), FlagStatus::live);
    }

    void signInIsWithheldWithinItsLimits()
    {
        // At kNow the last update is exactly 24 hours old and the publication exactly 72. Those
        // ages still count as within the limits, so sign-in is withheld at kNow and offered again
        // one microsecond later.
        const Json times{{"sign_in_unlikely", true},
                         {"last_update_at", iso(kNow - std::chrono::hours(24)).toStdString()},
                         {"published_at", iso(kNow - std::chrono::hours(72)).toStdString()}};
        const IncidentDto unlikely = incident(times);
        const FailedRow row{u"7"_s, u"youtube"_s, u"botWall"_s, kNow};
        QVERIFY(suppressSignIn(true, unlikely, false, kNow, false, row));
        QVERIFY(!suppressSignIn(true, unlikely, false, kNow + std::chrono::microseconds(1), false, row));
        // From here each call changes one thing in the first call above, which shows that each
        // condition can lift the suppression by itself.
        QVERIFY(!suppressSignIn(false, unlikely, false, kNow, false, row));
        QVERIFY(!suppressSignIn(true, unlikely, false, kNow, true, row));
        QVERIFY(!suppressSignIn(true, unlikely, false, kNow, false, {u"7"_s, u"youtube"_s, u"rateLimited"_s, kNow}));
    }

    void correctionsOfWhatTheUserSaw()
    {
        // Traced against `seen` below, which holds revision 2, cause site_check, advice wait and
        // false for sign-in. The first entry is newer and its old value was seen, so it shows. The
        // second corrects "other", which was not what the user saw; the third is revision 2 and so
        // not newer. The fourth shows because the text "false" matches the stored bool.
        const IncidentDto corrected = incident({{"corrections", Json::array({
            Json{{"rev", 3}, {"field", "cause"}, {"was", "site_check"}},
            Json{{"rev", 3}, {"field", "advice"}, {"was", "other"}},
            Json{{"rev", 2}, {"field", "cause"}, {"was", "site_check"}},
            Json{{"rev", 4}, {"field", "sign_in_unlikely"}, {"was", "false"}}})}});
        QVERIFY(correctionsToShow(corrected, std::nullopt).isEmpty());
        const IncidentSeen seen{u"i1"_s, 2, u"site_check"_s, u"wait"_s, false, kNow};
        const auto shown = correctionsToShow(corrected, seen);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].field, u"cause"_s);
        QCOMPARE(shown[1].field, u"sign_in_unlikely"_s);
        // An update 25 hours old counts as no news while the incident is in testing, but a fixed
        // incident is not stale even with an update from 2020.
        QVERIFY(noNewsSince(incident({{"last_update_at", iso(kNow - std::chrono::hours(25)).toStdString()}}), kNow));
        QVERIFY(!noNewsSince(incident({{"state", "fixed"}, {"last_update_at", "2020-01-01T00:00:00Z"}}), kNow));
    }

    void supportWindow_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("offsetMinutes");
        QTest::addColumn<int>("localStart");
        QTest::addColumn<int>("localEnd");
        // Results are minutes after local midnight. 22:30 plus 120 minutes is 00:30, so 30, and
        // 06:00 becomes 08:00, so 480. At -300 the start is 17:30, or 1050, and the end 01:00, or
        // 60: an end below the start means the window runs over midnight. A start of -1 marks
        // input that gives no window.
        QTest::newRow("+02:00") << u"22:30"_s << 120 << 30 << 480;
        QTest::newRow("-05:00") << u"22:30"_s << -300 << 1050 << 60;
        QTest::newRow("with seconds") << u"22:30:00"_s << 0 << -1 << -1;
    }

    void supportWindow()
    {
        QFETCH(QString, start);
        QFETCH(int, offsetMinutes);
        QFETCH(int, localStart);
        QFETCH(int, localEnd);
        const auto window = localSupportWindow({{start, u"06:00"_s}}, std::chrono::minutes(offsetMinutes));
        QCOMPARE(window.has_value(), localStart >= 0);
        if (window)
            QCOMPARE(*window, std::pair(localStart, localEnd));
        QVERIFY(!localSupportWindow({}, std::chrono::seconds(0)));
    }

    void editionLabels()
    {
        // The build number decides, not the version: 22631 is Windows 11 although the text says
        // 10.0. Without a build the label stays plain Windows.
        QCOMPARE(osLabel(u"Microsoft Windows [Version 10.0.22631] Build 22631"_s), u"Windows 11"_s);
        QCOMPARE(osLabel(u"Build 19045"_s), u"Windows 10"_s);
        QCOMPARE(osLabel(u"Linux 6.1"_s), u"Windows"_s);
    }

    void deviceCard()
    {
        const Instant first = kNow - std::chrono::hours(3);
        QHash<QString, FailureFacts> facts;
        FailureFacts older = factsAt(first, u"2025.1.1"_s);
        older.id = u"1"_s;
        FailureFacts newer = factsAt(kNow, u"2025.2.2"_s);
        newer.id = u"2"_s;
        newer.proxy = true;
        newer.reported = true;
        facts.insert(u"1"_s, older);
        facts.insert(u"2"_s, newer);
        const QList<FailedRow> rows{{u"2"_s, u"youtube"_s, u"botWall"_s, kNow},
                                    {u"1"_s, u"youtube"_s, u"botWall"_s, first},
                                    {u"3"_s, u"youtube"_s, u"circuitBreakerOpen"_s, first - std::chrono::hours(1)}};
        // Of these finishes the later vimeo one is expected on the card, at first + 2 hours:
        // youtube is the site that fails, and reddit finished before the first counted failure.
        const QList<FinishedRow> finished{{u"vimeo"_s, first + std::chrono::hours(1)},
                                          {u"vimeo"_s, first + std::chrono::hours(2)},
                                          {u"youtube"_s, kNow},
                                          {u"reddit"_s, first - std::chrono::hours(1)}};
        const QList<CardLine> lines = deviceCardLines(u"3.0.0"_s, facts, finished, rows, u"Windows 11"_s);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0].kind, CardLineKind::failedRange);
        // The circuitBreakerOpen row is left out; counting it would give 3 and move the start an
        // hour earlier. Alone, as in the last check, it gives an empty card.
        QCOMPARE(lines[0].args.value(u"count"_s), u"2"_s);
        QCOMPARE(lines[0].args.value(u"from"_s), iso(first));
        QCOMPARE(lines[1].kind, CardLineKind::botCheck);
        QCOMPARE(lines[2].args.value(u"at"_s), iso(first + std::chrono::hours(2)));
        // The engine comes from the newer of the two failures, 2025.2.2 rather than 2025.1.1.
        QCOMPARE(lines[3].args, (QMap<QString, QString>{{u"app"_s, u"3.0.0"_s}, {u"engine"_s, u"2025.2.2"_s},
                                                        {u"os"_s, u"Windows 11"_s}}));
        QCOMPARE(lines[4].kind, CardLineKind::proxyInUse);
        QCOMPARE(lines[5].kind, CardLineKind::reported);
        QVERIFY(deviceCardLines(u"3.0.0"_s, facts, finished, {rows[2]}, {}).isEmpty());
    }

    void publishedAdviceSkipsWhatThisVersionCannotUse()
    {
        const Json feed{{"advice", Json::array({
            Json{{"platform", "windows"}, {"error_code", "networkTimeout"}, {"advice_id", "sslError"},
                 {"min_app_version", " 9.0.0 "}},
            Json{{"platform", "windows"}, {"error_code", "networkTimeout"}, {"advice_id", "madeUp"}},
            Json{{"platform", "windows"}, {"error_code", "networkTimeout"}, {"advice_id", ""}},
            "not an object",
            Json{{"platform", "windows"}, {"error_code", "networkTimeout"}, {"advice_id", "tlsIntercepted"}}})}};
        const QList<FeedAdvice> advice = parseFeedAdvice(feed);
        // Two of the five entries are dropped while parsing, and the spaces around 9.0.0 are
        // trimmed.
        QCOMPARE(advice.size(), 3);
        QCOMPARE(advice[0].minAppVersion, u"9.0.0"_s);
        // App 3.0.0 is below the 9.0.0 that sslError asks for, and madeUp is passed over as well,
        // so the last entry is chosen. App 9.0.0 meets the minimum exactly and gets the first
        // match in feed order.
        QCOMPARE(publishedAdvice(advice, u"3.0.0"_s, u"networkTimeout"_s)->adviceId, u"tlsIntercepted"_s);
        QCOMPARE(publishedAdvice(advice, u"9.0.0"_s, u"networkTimeout"_s)->adviceId, u"sslError"_s);
        // An advice value that is not an array gives an empty list instead of an error.
        QVERIFY(parseFeedAdvice(Json{{"advice", "x"}}).isEmpty());
    }
};

KORVEL_TEST_CLASS(IncidentRulesTest);
#include "tst_incident_rules.moc"
