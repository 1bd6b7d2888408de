#include "core/storage/preferences/preference_store.h"
#include "features/support/data/conversation_deleted_hooks.h"
#include "features/support/data/support_crash_signal_lines.h"
#include "features/support/data/support_local_notifier.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

const Instant kStart = Instant(std::chrono::seconds(1'765'000'000));

// The support state over a real preference file, reopened as the next run would.
struct LocalFixture {
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
    std::shared_ptr<PreferenceStore> preferences = open();
    std::shared_ptr<SupportLocalNotifier> local = std::make_shared<SupportLocalNotifier>(preferences, clock);

    std::shared_ptr<PreferenceStore> open() { return waitTask(PreferenceStore::openInFolder(dir.path())); }
    std::shared_ptr<SupportLocalNotifier> restarted()
    {
        return std::make_shared<SupportLocalNotifier>(open(), clock);
    }
};

TellMeFlag localFlag(const QString& site, const QString& code)
{
    return TellMeFlag{site, code, kStart, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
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
        waitTask(f.local->addLine(u"crashSeen"_s, u"sig-seen-1"_s, crashAt, {{u"reported"_s, u"0"_s}}));
        waitTask(f.local->addLine(u"crashSeen"_s, u"sig-seen-1"_s, kStart, {{u"reported"_s, u"1"_s}}));
        waitTask(f.local->addLine(u"fixReady"_s));
        waitTask(f.local->updateLineArgs(u"sig-seen-1"_s, {{u"n"_s, u"3"_s}}));
        waitTask(f.local->updateLineArgs(u"missing"_s, {{u"n"_s, u"9"_s}}));

        const auto next = f.restarted();
        const QList<LocalLine> lines = next->state().lines;
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].id, u"sig-seen-1"_s);
        QCOMPARE(lines[0].at, crashAt);
        const QMap<QString, QString> merged{{u"n"_s, u"3"_s}, {u"reported"_s, u"0"_s}};
        QCOMPARE(lines[0].args, merged);
        QCOMPARE(lines[1].kind, u"fixReady"_s);
        QCOMPARE(lines[1].at, kStart);
        QVERIFY(lines[1].id.startsWith(QString::number(kStart.time_since_epoch().count()) + u'-'));
        QVERIFY(next->hasLine(u"sig-seen-1"_s));
        QVERIFY(!next->hasLine(u"missing"_s));
    }

    // Flags keep the order they were first set in; setting one again
    // replaces it in place, and removing one leaves the others.
    void flagsAndSeenRecordsAreStored()
    {
        LocalFixture f;
        waitTask(f.local->setFlag(localFlag(u"youtube"_s, u"botWall"_s)));
        waitTask(f.local->setFlag(localFlag(u"tiktok"_s, u"networkTimeout"_s)));
        TellMeFlag notified = localFlag(u"youtube"_s, u"botWall"_s);
        notified.incidentId = u"inc-1"_s;
        notified.notifiedAt = kStart + std::chrono::minutes(5);
        notified.failedHereAt = kStart + std::chrono::minutes(9);
        waitTask(f.local->setFlag(notified));
        waitTask(f.local->setFlag(localFlag(u"vimeo"_s, u"unknown"_s)));
        waitTask(f.local->removeFlag(u"tiktok|networkTimeout"_s));
        waitTask(f.local->markSeen(IncidentSeen{u"inc-1"_s, 4, u"site_change"_s, u"wait_for_fix"_s, true, kStart}));

        const auto next = f.restarted();
        const QList<TellMeFlag> flags = next->state().flags;
        QCOMPARE(flags.size(), 2);
        QCOMPARE(flags[0], notified);
        QCOMPARE(flags[1].key(), u"vimeo|unknown"_s);
        QCOMPARE(next->state().seen.value(u"inc-1"_s).rev, 4);
        QVERIFY(next->state().seen.value(u"inc-1"_s).signIn);
    }

    // The timeline keeps its newest lines only.
    void theTimelineIsCapped()
    {
        LocalFixture f;
        for (int i = 0; i < SupportLocalState::maxLines + 5; ++i)
            waitTask(f.local->addLine(u"flagExpired"_s, u"line-"_s + QString::number(i)));
        const QList<LocalLine> lines = f.restarted()->state().lines;
        QCOMPARE(lines.size(), SupportLocalState::maxLines);
        QCOMPARE(lines.first().id, u"line-5"_s);
        QCOMPARE(lines.last().id, u"line-"_s + QString::number(SupportLocalState::maxLines + 4));
    }

    // Whatever is unreadable in the stored text is left out, and the next
    // change writes a good text over it.
    void unreadableStoredStateIsLeftOut_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("flags");
        QTest::newRow("not JSON") << u"{lines: oops"_s << 0 << 0;
        QTest::newRow("a list") << u"[1, 2]"_s << 0 << 0;
        QTest::newRow("wrong member types") << u"{\"lines\": {}, \"flags\": \"x\", \"facts\": [], \"seen\": 3}"_s << 0 << 0;
        QTest::newRow("bad items among good ones")
            << uR"({"lines": [1, {"id": "a", "kind": "fixReady", "at": "2025-01-01T00:00:00.000Z"},
                          {"id": "b", "at": "yesterday"}, {"kind": "x", "at": "2025-01-01T00:00:00.000Z"}],
                "flags": [{"site": "youtube", "code": "botWall", "at": "2025-01-01T00:00:00.000Z", "notified": 5},
                          {"site": "", "code": "x", "at": "2025-01-01T00:00:00.000Z"}, "flag"]})"_s
            << 1 << 1;
    }
    void unreadableStoredStateIsLeftOut()
    {
        QFETCH(QString, stored);
        QFETCH(int, lines);
        QFETCH(int, flags);
        LocalFixture f;
        QVERIFY(waitTask(f.preferences->setString(QString::fromLatin1(SupportLocalNotifier::storageKey), stored)));
        const auto next = f.restarted();
        QCOMPARE(next->state().lines.size(), lines);
        QCOMPARE(next->state().flags.size(), flags);
        if (flags > 0)
            QVERIFY(!next->state().flags.first().notifiedAt);
        waitTask(next->addLine(u"fixReady"_s, u"fresh"_s));
        QCOMPARE(f.restarted()->state().lines.size(), lines + 1);
    }

    // The crash signals write their lines through the support timeline:
    // published at once, so a line added is found straight away.
    void crashSignalLinesGoToTheTimeline()
    {
        LocalFixture f;
        SupportCrashSignalLines lines(f.local);
        lines.add(u"downloadsInterrupted"_s, u"sig-int-1"_s, kStart, {{u"n"_s, u"2"_s}});
        QCOMPARE(lines.argsOf(u"sig-int-1"_s)->value(u"n"_s), u"2"_s);
        lines.update(u"sig-int-1"_s, {{u"n"_s, u"1"_s}});
        QCOMPARE(lines.argsOf(u"sig-int-1"_s)->value(u"n"_s), u"1"_s);
        QVERIFY(!lines.argsOf(u"sig-other"_s));
        QTRY_COMPARE(f.restarted()->state().lines.size(), 1);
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
        const int failing = hooks.add([&ran]() -> QCoro::Task<> {
            ran << u"failing"_s;
            throw std::runtime_error("receipts locked");
            co_return;
        });
        hooks.add([&ran]() -> QCoro::Task<> {
            ran << u"last"_s;
            co_return;
        });
        waitTask(hooks.run());
        QCOMPARE(ran, (QStringList{u"first"_s, u"failing"_s, u"last"_s}));
        hooks.remove(failing);
        ran.clear();
        waitTask(hooks.run());
        QCOMPARE(ran, (QStringList{u"first"_s, u"last"_s}));
    }
};

KORVEL_TEST_CLASS(SupportLocalTest);

#include "tst_support_local.moc"
