/*
 * Tests the support feature's local state: timeline lines, failure facts, flags, seen incidents,
 * difference marks and the conversation mark, all stored as one JSON value under one preference
 * key. Most tests change the state through a notifier, wait for the returned task, then open a
 * second store on the same folder and check what a new run would read. The rest check the pure
 * parts (capping, copying a flag), a backend that refuses writes, the crash signal adapter and the
 * hooks run on deletion. A manual clock set to a fixed instant makes times, generated ids and the
 * stored text predictable.
 */
#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/tickets/reply_cursors.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "features/support/data/conversation_deleted_hooks.h"
#include "features/support/data/support_crash_signal_lines.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/data/support_local_repository.h"
#include "features/support/domain/support_providers.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// 1,765,000,000 seconds after the epoch is 2025-12-06T05:46:40 UTC, the instant the format test
// spells out in its expected text. Changing one means changing the other.
const Instant kStart = Instant(std::chrono::seconds(1'765'000'000));
const QString kKey = QString::fromLatin1(SupportLocalRepository::storageKey);

Instant minutesIn(int minutes) {
    return kStart + std::chrono::minutes(minutes);
}

// The support state over a real preference file, reopened as the next run would.
struct LocalFixture {
    // Members are initialised in the order they are declared, and the later ones use the earlier:
    // open() needs the folder, and over() needs the clock, the hooks and the store. Destruction
    // runs the other way, so the folder is removed only after the members below it are gone.
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
    std::shared_ptr<ConversationDeletedHooks> hooks = std::make_shared<ConversationDeletedHooks>();
    std::shared_ptr<PreferenceStore> preferences = open();
    std::shared_ptr<SupportLocalNotifier> local = over(preferences);

    std::shared_ptr<PreferenceStore> open() { return waitTask(PreferenceStore::openInFolder(dir.path())); }
    // Each notifier made here shares the fixture's hooks and clock but takes the store it is
    // given. Two of them on different stores therefore meet only in the preference file, not in
    // memory.
    std::shared_ptr<SupportLocalNotifier> over(std::shared_ptr<PreferenceStore> store) {
        return std::make_shared<SupportLocalNotifier>(
            SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(store), store, hooks, clock});
    }
    // The earlier notifier and store stay alive, so a caller has to wait for the write it wants to
    // see before calling this.
    std::shared_ptr<SupportLocalNotifier> restarted() { return over(open()); }
    QString storedText() { return open()->getString(kKey).value_or(u"<none>"_s); }
};

TellMeFlag localFlag(const QString& site, const QString& code, Instant at = kStart) {
    return TellMeFlag{site, code, at, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

// Phase and engine start unset, proxy and reported start false. Tests that need them set them on
// the returned value.
FailureFacts failure(const QString& id, Instant at) {
    return FailureFacts{id, u"youtube"_s, u"botWall"_s, std::nullopt, at, std::nullopt, false, false};
}

QString idsOf(const QList<FailureFacts>& facts) {
    QStringList ids;
    for (const FailureFacts& f : facts)
        ids << f.id;
    return ids.join(u',');
}

} // namespace

class SupportLocalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A line id is written once; a line without id gets a fresh one; both
    // are in the next run's timeline with their times and arguments.
    void linesAreAddedOnceAndKeptAcrossARestart()
    {
        LocalFixture f;
        const Instant crashAt = kStart - std::chrono::hours(2);
        waitTask(f.local->addLine(LocalLineKind::crashSeen, {{u"at"_s, u"x"_s}}, crashAt, u"sig-seen-1"_s));
        const QString written = f.storedText();
        // Same id, but another time and other arguments: the stored text must stay exactly the
        // same, so the first line wins as a whole and nothing is merged in.
        waitTask(f.local->addLine(LocalLineKind::crashSeen, {{u"at"_s, u"y"_s}}, kStart, u"sig-seen-1"_s));
        QCOMPARE(f.storedText(), written);
        // With neither time nor id given, the line takes the clock's time, and its new id starts
        // with that time's tick count and a dash.
        waitTask(f.local->addLine(LocalLineKind::fixReady));
        waitTask(f.local->updateLineArgs(u"sig-seen-1"_s, {{u"reported"_s, u"1"_s}}));
        // Updating an id that has no line must not create one; the count of two and the hasLine
        // check below rely on that.
        waitTask(f.local->updateLineArgs(u"missing"_s, {{u"n"_s, u"9"_s}}));

        const auto next = f.restarted();
        const QList<LocalLine> lines = next->state().lines;
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].id, u"sig-seen-1"_s);
        QCOMPARE(lines[0].at, crashAt);
        // An update merges by key: "at" keeps its "x" from the first add and "reported" joins it,
        // rather than the new map replacing the old one.
        const QMap<QString, QString> merged{{u"at"_s, u"x"_s}, {u"reported"_s, u"1"_s}};
        QCOMPARE(lines[0].args, merged);
        QVERIFY(lines[1].kind == LocalLineKind::fixReady);
        QCOMPARE(lines[1].at, kStart);
        QVERIFY(lines[1].id.startsWith(QString::number(kStart.time_since_epoch().count()) + u'-'));
        QVERIFY(next->hasLine(u"sig-seen-1"_s));
        QVERIFY(!next->hasLine(u"missing"_s));
    }

    // Keyed records keep the place they were first stored at; storing one
    // again replaces it there; removing a flag that is not there still
    // saves; marking the conversation twice writes once.
    void recordsAreReplacedInPlace()
    {
        LocalFixture f;
        waitTask(f.local->recordFailure(failure(u"7"_s, kStart)));
        waitTask(f.local->recordFailure(failure(u"9"_s, kStart)));
        // Recorded again under id 7 after 9 is already there, with a later time and more fields.
        // The order must stay 7,9, and the record at 7 must equal this one in full.
        FailureFacts again = failure(u"7"_s, minutesIn(3));
        again.reported = true;
        again.phase = u"extraction"_s;
        waitTask(f.local->recordFailure(again));
        waitTask(f.local->setFlag(localFlag(u"youtube"_s, u"botWall"_s)));
        waitTask(f.local->setFlag(localFlag(u"tiktok"_s, u"networkTimeout"_s)));
        // Has the same site and code as the first flag, and those two make up a flag's key. Three
        // setFlag calls therefore leave two flags, with this one in first place, ahead of the
        // tiktok flag.
        TellMeFlag notified = localFlag(u"youtube"_s, u"botWall"_s);
        notified.incidentId = u"inc-1"_s;
        notified.notifiedAt = minutesIn(5);
        waitTask(f.local->setFlag(notified));
        waitTask(f.local->markSeen(IncidentSeen{u"inc-1"_s, 4, u"site_change"_s, u"wait_for_fix"_s, true, kStart}));
        waitTask(f.local->markMineDifferent(u"9"_s));
        waitTask(f.local->markMineDifferent(u"7"_s));
        // A repeated mark neither adds an entry nor moves the old one: 9, 7, 9 is kept as 9, 7.
        waitTask(f.local->markMineDifferent(u"9"_s));
        const SupportLocalState before = f.local->state();
        QVERIFY(waitTask(f.preferences->remove(kKey)));
        // The argument is a flag key, site and code joined by a bar. No flag has this one, so the
        // state must equal the copy taken just before.
        waitTask(f.local->removeFlag(u"vimeo|unknown"_s));
        QCOMPARE(f.local->state(), before);
        waitTask(f.local->markHasConversation());
        const QString written = f.storedText();
        waitTask(f.local->markHasConversation());
        // Comparing the whole stored text shows that the second mark changed nothing in the file.
        QCOMPARE(f.storedText(), written);

        const SupportLocalState next = f.restarted()->state();
        QCOMPARE(idsOf(next.facts), u"7,9"_s);
        QCOMPARE(next.failureFacts(u"7"_s), again);
        QCOMPARE(next.flags.size(), 2);
        QCOMPARE(next.flags[0], notified);
        QCOMPARE(next.seenIncident(u"inc-1"_s)->rev, 4);
        QCOMPARE(next.mineDifferent, (QStringList{u"9"_s, u"7"_s}));
        QVERIFY(next.hasConversation);
    }

    // The stored value holds its keys and each record's in their order,
    // optional members only when present.
    void theStoredFormatKeepsItsOrder()
    {
        LocalFixture f;
        FailureFacts full = failure(u"12"_s, kStart);
        full.phase = u"download"_s;
        full.engine = u"2026.01.01"_s;
        full.proxy = true;
        waitTask(f.local->recordFailure(full));
        // The counterpart of the full record above: phase and engine are unset and must be left
        // out, while the two booleans are written even when false.
        waitTask(f.local->recordFailure(failure(u"13"_s, kStart)));
        TellMeFlag flag = localFlag(u"youtube"_s, u"botWall"_s);
        flag.incidentId = u"inc-2"_s;
        flag.failedHereAt = minutesIn(1);
        waitTask(f.local->setFlag(flag));
        // Its arguments are empty, so the "args" member is expected to be absent, not written as
        // an empty object.
        waitTask(f.local->addLine(LocalLineKind::fixReady, {}, kStart, u"a"_s));
        // Given as total, count but expected as count, total: the arguments live in a QMap, which
        // iterates in key order, so the order of insertion doesn't reach the file.
        waitTask(f.local->addLine(LocalLineKind::retryOutcome, {{u"total"_s, u"3"_s}, {u"count"_s, u"2"_s}}, kStart,
                                  u"b"_s));
        waitTask(f.local->markSeen(IncidentSeen{u"inc-2"_s, 3, u"c"_s, u"d"_s, false, kStart}));
        waitTask(f.local->markMineDifferent(u"12"_s));
        const QString at = u"2025-12-06T05:46:40.000Z"_s;
        // AT stands for the start time and is replaced below. The failedHere time is written out
        // because it lies one minute later, at 05:47:40. The comparison is on raw text, so a
        // changed member order or added white space fails it too.
        const QString expected =
            uR"({"v":1,"facts":[{"id":"12","site":"youtube","code":"botWall","phase":"download","at":"AT","engine":"2026.01.01","proxy":true,"reported":false},)"
            uR"({"id":"13","site":"youtube","code":"botWall","at":"AT","proxy":false,"reported":false}],)"
            uR"("flags":[{"site":"youtube","code":"botWall","at":"AT","incident":"inc-2","failedHere":"2025-12-06T05:47:40.000Z"}],)"
            uR"("lines":[{"id":"a","kind":"fixReady","at":"AT"},{"id":"b","kind":"retryOutcome","at":"AT","args":{"count":"2","total":"3"}}],)"
            uR"("seen":[{"id":"inc-2","rev":3,"cause":"c","advice":"d","signIn":false,"at":"AT"}],)"
            uR"("different":["12"],"conversation":false})"_s;
        QCOMPARE(f.storedText(), QString(expected).replace(u"AT"_s, at));
    }

    // Past its bound each part keeps its newest; within it, everything as it is.
    void eachPartIsCapped_data()
    {
        // The columns are the number of records put in, the part they go to, and how many must
        // remain. Bounds are 200 lines, 300 facts, 100 flags, 100 seen incidents and 300 marks;
        // the row of exactly 300 facts checks that a full part isn't cut.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("kept");
        QTest::newRow("201 lines") << 201 << u"lines"_s << 200;
        QTest::newRow("301 facts") << 301 << u"facts"_s << 300;
        QTest::newRow("300 facts") << 300 << u"facts"_s << 300;
        QTest::newRow("101 flags") << 101 << u"flags"_s << 100;
        QTest::newRow("101 seen") << 101 << u"seen"_s << 100;
        QTest::newRow("301 marks") << 301 << u"different"_s << 300;
    }
    void eachPartIsCapped()
    {
        QFETCH(int, count);
        QFETCH(QString, part);
        QFETCH(int, kept);
        // Stored oldest first, so a cut keeps the last ones.
        SupportLocalState state;
        for (int i = 0; i < count; ++i) {
            const QString id = QString::number(i);
            // Each record is one minute newer than the one before, so a higher id means a newer
            // record and the expected survivors can be worked out from the count.
            const Instant at = minutesIn(i);
            if (part == u"lines"_s)
                state.lines.append(LocalLine{id, LocalLineKind::fixReady, at, {}});
            else if (part == u"facts"_s)
                state.putFailure(failure(id, at));
            else if (part == u"flags"_s)
                state.putFlag(localFlag(id, u"c"_s, at));
            else if (part == u"seen"_s)
                state.putSeen(IncidentSeen{id, 1, {}, {}, false, at});
            else
                state.markDifferent(id);
        }
        // Puts the newest line first, so that a cut by position would keep the wrong ones. With
        // 201 lines the result must still run from id 1 to id 200, oldest first, with only id 0
        // gone. For the other parts the list is empty and this does nothing.
        std::reverse(state.lines.begin(), state.lines.end());
        const SupportLocalState capped = state.capped();
        const QString last = QString::number(count - 1);
        if (part == u"lines"_s) {
            QCOMPARE(capped.lines.size(), kept);
            QCOMPARE(capped.lines.first().id, QString::number(count - kept));
            QCOMPARE(capped.lines.last().id, last);
        } else if (part == u"facts"_s) {
            QCOMPARE(capped.facts.size(), kept);
            // Cut: newest first; kept whole: as they were.
            QCOMPARE(capped.facts.first().id, kept < count ? last : u"0"_s);
        } else if (part == u"flags"_s) {
            QCOMPARE(capped.flags.size(), kept);
            QCOMPARE(capped.flags.first().site, last);
        } else if (part == u"seen"_s) {
            QCOMPARE(capped.seen.size(), kept);
            QCOMPARE(capped.seen.first().id, last);
        } else {
            QCOMPARE(capped.mineDifferent.size(), kept);
            // Marks carry no time, so their order alone decides: of 301, the earliest, id 0, is
            // dropped and the list now begins with id 1.
            QCOMPARE(capped.mineDifferent.first(), QString::number(count - kept));
        }
    }

    // What a stored value reads as; a value that is no JSON or holds a member
    // of the wrong type anywhere is removed as a whole.
    void storedValuesRead_data()
    {
        // "removed" tells whether the key must disappear from the preferences, and "read" is the
        // resulting state as the test below writes it out. A value can read as nothing and still
        // be kept.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("read");
        const QString at = u"\"at\": \"2025-01-01T00:00:00.000Z\""_s;
        QTest::newRow("empty text") << QString() << false << u""_s;
        QTest::newRow("not JSON") << u"{lines: oops"_s << true << u""_s;
        // Valid JSON that isn't an object reads as an empty state but is left in place, unlike
        // text that can't be parsed.
        QTest::newRow("a list") << u"[1, 2]"_s << false << u""_s;
        QTest::newRow("a rev given as text") << u"{\"seen\": [{\"id\": \"i\", \"rev\": \"4\", "_s + at + u"}]}"_s
                                             << true << u""_s;
        // Here "facts" and "seen" are objects where the format now written has lists. That wrong
        // type discards the whole value, including a line that would be readable by itself.
        QTest::newRow("the earlier format")
            << u"{\"lines\": [{\"id\": \"a\", \"kind\": \"fixReady\", "_s + at
                   + u", \"args\": {}}], \"facts\": {}, \"flags\": [], \"seen\": {}, \"mineDifferent\": [], "
                     u"\"hasConversation\": true}"_s
            << true << u""_s;
        QTest::newRow("facts as a number") << u"{\"facts\": 3}"_s << true << u""_s;
        QTest::newRow("a site given as a number") << u"{\"facts\": [{\"id\": \"1\", \"site\": 5, "_s + at + u"}]}"_s
                                                  << true << u""_s;
        QTest::newRow("too deep") << QString(u"{\"lines\": "_s + QString(30, u'[') + QString(30, u']') + u"}"_s)
                                  << true << u""_s;
        // The members before the padding are harmless; it is the 10 << 20 = 10,485,760 characters
        // of padding that make this value one to remove.
        QTest::newRow("10 MB") << QString(u"{\"lines\": [], \"pad\": \""_s + QString(10 << 20, u'x') + u"\"}"_s)
                               << true << u""_s;
        // Bad entries inside a list are skipped one by one: a bare number, a time that can't be
        // parsed and an unknown kind each cost only their own entry. Line a remains, and its
        // numeric argument 3 is read as the text "3". The version number 2 doesn't stop the
        // reading.
        QTest::newRow("unknown kind, no time, good line")
            << u"{\"v\": 2, \"lines\": [1, {\"id\": \"a\", \"kind\": \"fixReady\", "_s + at
                   + u", \"args\": {\"n\": 3, \"s\": \"x\"}}, {\"id\": \"b\", \"kind\": \"fixReady\", \"at\": \"yesterday\"},"
                     u" {\"id\": \"c\", \"kind\": \"nope\", "_s
                   + at + u"}]}"_s
            << false << u"line a n=3 s=x"_s;
        // The later flag with the same key wins but takes the earlier one's place, so y|b comes
        // out with incident "two" and still stands before w|x.
        QTest::newRow("two flags with one key")
            << u"{\"flags\": [{\"site\": \"y\", \"code\": \"b\", "_s + at + u", \"incident\": \"one\"}, {\"site\": \"w\", "
               u"\"code\": \"x\", "_s + at + u"}, {\"site\": \"y\", \"code\": \"b\", "_s + at + u", \"incident\": \"two\"}]}"_s
            << false << u"flag y|b two, flag w|x"_s;
        // A fact needs an id but may lack site and code. Among the marks the number 9 is skipped
        // and the second "8" is dropped, and a null conversation reads as false, all without
        // removing the value.
        QTest::newRow("facts without an id, marks of any type")
            << u"{\"facts\": [{\"site\": \"y\", "_s + at + u"}, {\"id\": \"8\", "_s + at
                   + u"}], \"different\": [\"8\", 9, \"8\"], \"conversation\": null}"_s
            << false << u"fact 8, different 8"_s;
    }
    void storedValuesRead()
    {
        QFETCH(QString, stored);
        QFETCH(bool, removed);
        QFETCH(QString, read);
        LocalFixture f;
        // Waited for, because the reopened store in the next step has to find this text in the
        // file.
        QVERIFY(waitTask(f.preferences->setString(kKey, stored)));
        const SupportLocalState state = f.restarted()->state();
        QStringList got;
        for (const LocalLine& line : state.lines) {
            QStringList args;
            // The map iterates in key order, so the expected text can list n before s whatever
            // order the JSON had.
            for (auto it = line.args.begin(); it != line.args.end(); ++it)
                args << it.key() + u'=' + it.value();
            got << (u"line "_s + line.id + u' ' + args.join(u' '));
        }
        // A flag without an incident would end in a space, which trimmed() takes off: "flag w|x".
        for (const TellMeFlag& flag : state.flags)
            got << (u"flag "_s + flag.key() + u' ' + flag.incidentId.value_or(QString())).trimmed();
        for (const FailureFacts& facts : state.facts)
            got << u"fact "_s + facts.id;
        for (const QString& id : state.mineDifferent)
            got << u"different "_s + id;
        QCOMPARE(got.join(u", "_s), read);
        // Holds for each row, including the one whose discarded value had a true conversation
        // mark.
        QVERIFY(!state.hasConversation);
        // Polls with a new store each time, as the removal needn't have reached the file when the
        // notifier's constructor returns.
        QTRY_COMPARE(!f.open()->containsKey(kKey), removed);
    }

    void aFlagForgetsItsNoticeAndFailedFixTogether()
    {
        TellMeFlag flag = localFlag(u"youtube"_s, u"botWall"_s);
        flag.notifiedAt = minutesIn(1);
        flag.failedHereAt = minutesIn(2);
        // clearNotified also wins over a failedHereAt passed in the same call: the new value of
        // three minutes is dropped along with the old one of two.
        const TellMeFlag cleared = flag.copyWith({.incidentId = u"inc"_s, .failedHereAt = minutesIn(3), .clearNotified = true});
        QVERIFY(!cleared.notifiedAt && !cleared.failedHereAt);
        QCOMPARE(cleared.incidentId, u"inc"_s);
        // Members that aren't named in the call keep their values, so setting the expiry leaves
        // the notice time and the flag's own time alone.
        const TellMeFlag kept = flag.copyWith({.expiredAt = minutesIn(4)});
        QCOMPARE(kept.notifiedAt, minutesIn(1));
        QCOMPARE(kept.expiredAt, minutesIn(4));
        QCOMPARE(kept.at, kStart);
    }

    // Deleting the conversation forgets the reply cursors and every line,
    // keeps the facts, flags, seen incidents and marks, and then runs the
    // hooks; the conversation is no longer known.
    void clearingTheConversationKeepsTheFacts()
    {
        LocalFixture f;
        // The container builds its own notifier on the fixture's store and clock, and this test
        // works with that one, since hasAnyConversationProvider is read from the same container.
        // f.local is a separate object and isn't used here.
        ProviderContainer container({sharedPreferencesProvider.overrideWithShared(f.preferences),
                                     clockProvider.overrideWithShared(std::shared_ptr<Clock>(f.clock))});
        const auto local = container.readShared(supportLocalProvider);
        const auto hasAny = container.readShared(hasAnyConversationProvider);
        QVERIFY(!hasAny->state());
        QVERIFY(waitTask(f.preferences->setString(ReplyCursors::kPreferenceKey, u"t1:m1"_s)));
        waitTask(local->addLine(LocalLineKind::fixReady));
        // A single line is enough to count as a conversation; markHasConversation is called only
        // further down.
        QVERIFY(hasAny->state());
        waitTask(local->recordFailure(failure(u"4"_s, kStart)));
        waitTask(local->setFlag(localFlag(u"youtube"_s, u"botWall"_s)));
        waitTask(local->markSeen(IncidentSeen{u"inc"_s, 1, {}, {}, false, kStart}));
        waitTask(local->markMineDifferent(u"4"_s));
        waitTask(local->markHasConversation());
        int ran = 0;
        bool clearedFirst = false;
        // The notifier holds the hooks, so a hook holds it weakly.
        container.readShared(conversationDeletedHooksProvider)
            ->add([&ran, &clearedFirst, weak = std::weak_ptr(local)]() -> QCoro::Task<> {
                const auto notifier = weak.lock();
                // Notes the state at the moment the hook runs, which shows that the lines were
                // forgotten before the hooks were called and not merely by the time the task
                // ended.
                clearedFirst = notifier && notifier->state().lines.isEmpty();
                ++ran;
                co_return;
            });

        waitTask(local->clearConversation());
        QCOMPARE(ran, 1);
        QVERIFY(clearedFirst);
        QVERIFY(!f.preferences->containsKey(ReplyCursors::kPreferenceKey));
        QVERIFY(!hasAny->state());
        // Read back from the file, so both what was forgotten and what was kept are checked as
        // stored, not just as published.
        const SupportLocalState next = f.restarted()->state();
        QVERIFY(next.lines.isEmpty());
        QVERIFY(!next.hasConversation);
        QCOMPARE(next.facts.size(), 1);
        QCOMPARE(next.flags.size(), 1);
        QCOMPARE(next.seen.size(), 1);
        QCOMPARE(next.mineDifferent, QStringList{u"4"_s});
    }

    // A refused write fails the change's task; what was published stays.
    void aRefusedWriteFailsTheChangeAndKeepsTheState()
    {
        auto backend = std::make_unique<MemoryPreferenceBackend>();
        // Taken before the backend is moved into the store, which owns it from then on. The
        // pointer is valid only while the store lives, and it is the test's way to switch the
        // refusal on later.
        MemoryPreferenceBackend* refusing = backend.get();
        const auto store = waitTask(PreferenceStore::open(std::move(backend)));
        auto clock = std::make_shared<ManualClock>(kStart);
        SupportLocalNotifier local(SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(store), store,
                                                               std::make_shared<ConversationDeletedHooks>(), clock});
        // Switched on only after the store and notifier are set up, so the write made by
        // recordFailure is the one refused.
        refusing->setRefuseWrites(true);
        QVERIFY_THROWS_EXCEPTION(AppException, waitTask(local.recordFailure(failure(u"1"_s, kStart))));
        // The fact is in the state although its write failed, so the state is published before the
        // write and isn't rolled back.
        QCOMPARE(local.state().facts.size(), 1);
    }

    // The crash signals write their lines through the support timeline:
    // published at once, so a line added is found straight away.
    void crashSignalLinesGoToTheTimeline()
    {
        LocalFixture f;
        SupportCrashSignalLines lines(f.local);
        // add gives no task to wait for. The arguments are read back on the next line, which works
        // only because the state is published before the write ends.
        lines.add(u"downloadsInterrupted"_s, u"sig-int-1"_s, kStart, {{u"n"_s, u"2"_s}});
        QCOMPARE(lines.argsOf(u"sig-int-1"_s)->value(u"n"_s), u"2"_s);
        lines.update(u"sig-int-1"_s, {{u"n"_s, u"1"_s}});
        QCOMPARE(lines.argsOf(u"sig-int-1"_s)->value(u"n"_s), u"1"_s);
        QVERIFY(!lines.argsOf(u"sig-other"_s));
        // The write finishes in its own time, so the file is polled until the line shows up. This
        // has to come before the reset below, while the notifier still exists.
        QTRY_COMPARE(f.restarted()->state().lines.size(), 1);
        // Drops the fixture's hold on the notifier. The adapter must not keep it alive, and from
        // then on answers with no arguments instead of the last known ones.
        f.local.reset();
        QVERIFY(!lines.argsOf(u"sig-int-1"_s));
    }

    // Deleting the conversation runs every hook in turn; a failing one does
    // not stop the others, and a removed one no longer runs.
    void conversationDeletedHooksRunInTurn()
    {
        ConversationDeletedHooks hooks;
        QStringList ran;
        hooks.add([&ran]() -> QCoro::Task<> {
            ran << u"first"_s;
            co_return;
        });
        // add returns a number that identifies the hook, which remove takes later.
        const int failing = hooks.add([&ran]() -> QCoro::Task<> {
            ran << u"failing"_s;
            throw std::runtime_error("receipts locked");
            // Never reached, but it makes the lambda a coroutine. Without it the body would be an
            // ordinary function, and the exception would leave the call itself instead of being
            // carried by the returned task.
            co_return;
        });
        hooks.add([&ran]() -> QCoro::Task<> {
            ran << u"last"_s;
            co_return;
        });
        // waitTask passes on a task's exception, so this line also shows that run() itself
        // finishes normally although one of its hooks failed.
        waitTask(hooks.run());
        QCOMPARE(ran, (QStringList{u"first"_s, u"failing"_s, u"last"_s}));
        hooks.remove(failing);
        // Emptied so that the second comparison sees only the second run.
        ran.clear();
        waitTask(hooks.run());
        QCOMPARE(ran, (QStringList{u"first"_s, u"last"_s}));
    }
};

KORVEL_TEST_CLASS(SupportLocalTest);

#include "tst_support_local.moc"
