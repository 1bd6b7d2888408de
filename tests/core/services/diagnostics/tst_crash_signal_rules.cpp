/*
 * Checks the rules that decide what to say about earlier crashes and their fixes. The rules are
 * free functions that work on receipts, version strings and a stored state and take the time as an
 * argument, so fixed instants relative to kNow are enough and no clock is needed. A receipt
 * without a final reason is still being followed; tests set finalReason where following has ended.
 */
#include "core/services/diagnostics/crash_signal_rules.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::StringLiterals;

namespace {

const Instant kNow = Instant(std::chrono::seconds(1'750'000'000));

// Leaves finalReason unset, so a caller that wants a receipt with an ended story sets it
// afterwards. An empty group means the crash has not been given one.
CrashReceipt receipt(const QString& id, const QString& group, const QString& state, const QString& fixedIn,
                     Instant at = kNow)
{
    CrashReceipt r;
    r.crashId = id;
    r.groupId = group;
    r.at = at;
    r.state = state;
    r.fixedIn = fixedIn;
    return r;
}

} // namespace

class CrashSignalRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void expiryCountsExactlyNinetyDays()
    {
        const CrashReceipt r = receipt(u"c"_s, {}, u"open"_s, {}, kNow - std::chrono::days(90));
        // The limit itself counts as expired: at exactly 90 days the receipt is out, at 89 it is
        // still valid.
        QVERIFY(receiptExpired(r, kNow));
        QVERIFY(!receiptExpired(r, kNow - std::chrono::days(1)));
    }

    void fixOffer_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("offeredFix");
        QTest::newRow("offer carries the fix") << u"2.4.0"_s << u"2.5.0"_s << u"fix_out"_s << true;
        QTest::newRow("running has it") << u"2.5.0"_s << u"2.5.0"_s << u"fix_out"_s << false;
        QTest::newRow("no offer") << u"2.4.0"_s << QString() << u"fix_out"_s << false;
        // This string is empty but not null, so it reaches the rule as an offer without a version,
        // while the row above becomes no offer at all.
        QTest::newRow("empty offer") << u"2.4.0"_s << u""_s << u"fix_out"_s << false;
        QTest::newRow("still open") << u"2.4.0"_s << u"2.5.0"_s << u"open"_s << false;
        QTest::newRow("offer with a leading v") << u"2.4.0"_s << u"v2.5.0"_s << u"fix_out"_s << true;
        // The fix is in 2.5.0. A missing third part counts as zero, so 2.5 is enough, and a
        // leading v is ignored in the row above.
        QTest::newRow("offer of two parts") << u"2.4.0"_s << u"2.5"_s << u"fix_out"_s << true;
    }

    void fixOffer()
    {
        QFETCH(QString, running);
        QFETCH(QString, offered);
        QFETCH(QString, state);
        QFETCH(bool, offeredFix);
        const std::optional<QString> offer = offered.isNull() ? std::nullopt : std::optional<QString>(offered);
        QCOMPARE(fixOfferedFor(receipt(u"c"_s, u"g"_s, state, u"2.5.0"_s), running, offer), offeredFix);
    }

    void againNeedsAGroupAndAFollowedFix()
    {
        CrashReceipt wontFix = receipt(u"w"_s, u"g"_s, u"wont_fix"_s, u"2.5.0"_s);
        wontFix.finalReason = ReceiptFinal::wontFix;
        CrashReceipt held = receipt(u"h"_s, u"g"_s, u"fix_out"_s, u"2.5.0"_s);
        held.finalReason = ReceiptFinal::held;
        CrashReceipt regressed = receipt(u"r"_s, u"g"_s, u"regressed"_s, u"2.5.0"_s);
        regressed.finalReason = ReceiptFinal::regressed;
        const QList<CrashReceipt> receipts{receipt(u"o"_s, u"g"_s, u"fix_out"_s, u"2.5.0"_s), wontFix, held, regressed,
                                           receipt(u"e"_s, {}, u"fix_out"_s, u"2.5.0"_s),
                                           receipt(u"later"_s, u"g"_s, u"fix_out"_s, u"2.6.0"_s)};
        // An empty group matches nothing, not even the receipt whose own group is empty.
        QVERIFY(againFor(receipts, u"2.5.0"_s, {}).isEmpty());
        const QList<CrashReceipt> again = againFor(receipts, u"2.5.0"_s, u"g"_s);
        // Of six receipts two remain. The final reasons wontFix and held rule out two, one has no
        // group, and the last is fixed only in 2.6.0, which is later than 2.5.0. A regressed
        // receipt still counts.
        QCOMPARE(again.size(), 2);
        QCOMPARE(again[0].crashId, u"o"_s);
        QCOMPARE(again[1].crashId, u"r"_s);
    }

    void heldProgressWithoutAFixedVersion()
    {
        CrashSignalsState state;
        state.firstSeen.insert(u"2.4.0"_s, kNow);
        state.sessions << SessionHistoryEntry{u"2.4.0"_s, u"1"_s, kNow, SessionOutcome::crashed};
        state.completions.insert(u"2.4.0"_s, 9);
        // The state knows only 2.4.0, which is older than the fix, so its crashed session and its
        // 9 completions are left out.
        const HeldProgress progress = heldProgress(state, u"2.5.0"_s);
        QVERIFY(!progress.since);
        QCOMPARE(progress.sessions, 0);
        // With no sessions to judge, allClean is true. It says nothing by itself, and without a
        // start time heldAt stays false however late it is asked.
        QVERIFY(progress.allClean);
        QCOMPARE(progress.completions, 0);
        QVERIFY(!progress.heldAt(kNow + std::chrono::days(30)));
    }

    void heldProgressTakesTheEarliestFixedVersion()
    {
        CrashSignalsState state;
        state.firstSeen.insert(u"2.6.0"_s, kNow - std::chrono::days(3));
        state.firstSeen.insert(u"2.5.0"_s, kNow - std::chrono::days(7));
        for (int i = 0; i < 5; ++i)
            state.sessions << SessionHistoryEntry{i % 2 ? u"2.5.0"_s : u"2.6.0"_s, u"1"_s, kNow, SessionOutcome::replaced};
        state.completions.insert(u"2.5.0"_s, 1);
        state.completions.insert(u"2.6.0"_s, 2);
        const HeldProgress progress = heldProgress(state, u"2.5.0"_s);
        // Both versions contain the fix, and 2.5.0 was seen first, 7 days ago against 3, so the
        // period starts there. Sessions and completions are added up over both versions: 3 + 2 and
        // 1 + 2.
        QCOMPARE(progress.sinceVersion, std::optional<QString>(u"2.5.0"_s));
        QCOMPARE(progress.sessions, 5);
        QCOMPARE(progress.completions, 3);
        QVERIFY(progress.heldAt(kNow));
        // The seven days are complete exactly at kNow, so one second earlier is too soon.
        QVERIFY(!progress.heldAt(kNow - std::chrono::seconds(1)));
        // The result keeps the order of the input, and 2.5 passes as equal to 2.5.0.
        QCOMPARE(versionsAtLeast({u"2.4.9"_s, u"2.6.0"_s, u"2.5"_s}, u"2.5.0"_s), (QStringList{u"2.6.0"_s, u"2.5"_s}));
    }

    void bulletDatesOnePerGroupNewestFirst()
    {
        const Instant may3 = kNow - std::chrono::days(40);
        const Instant may9 = kNow - std::chrono::days(34);
        const Instant june1 = kNow - std::chrono::days(11);
        const QList<CrashReceipt> receipts{receipt(u"a"_s, u"g"_s, u"fix_out"_s, u"2.5.0"_s, may3),
                                           receipt(u"b"_s, u"g"_s, u"fix_out"_s, u"2.5.0"_s, may9),
                                           receipt(u"c"_s, u"h"_s, u"fix_out"_s, u"2.5.0"_s, june1)};
        // Group g has receipts 40 and 34 days old and gives only the later date. Group h, 11 days
        // old, is newer and comes first.
        QCOMPARE(fixBulletDates(receipts, u"2.4.0"_s, u"2.5.0"_s), (QList<Instant>{june1, may9}));
    }

    void statusChecksNeedConsentAndAnOpenReceipt()
    {
        CrashReceipt closed = receipt(u"c"_s, {}, u"open"_s, {});
        // The state still reads open, but the final reason decides: this receipt needs no further
        // check.
        closed.finalReason = ReceiptFinal::expired;
        QVERIFY(!statusCheckNeeded({closed}, true));
        // One receipt without a final reason is enough to need a check, whatever stands beside it.
        QVERIFY(statusCheckNeeded({closed, receipt(u"d"_s, {}, u"open"_s, {})}, true));
        QVERIFY(!statusCheckNeeded({receipt(u"d"_s, {}, u"open"_s, {})}, false));
    }
};

KORVEL_TEST_CLASS(CrashSignalRulesTest);
#include "tst_crash_signal_rules.moc"
