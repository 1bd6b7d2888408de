/*
 * Drives a CrashSignalsController through launches, late crash proof, accepted reports, status
 * checks and fix verdicts, with manual timers, settable consent and in-memory lines. The Signals
 * fixture writes a stored state to preferences, points an outbox at a temporary folder and then
 * builds the controller on top of both. A test hands session records to evaluateLaunch, which asks
 * a CrashProofFinder about the running ones, then checks the history, the card, the queued files
 * and the lines. Coroutine results are waited for with waitTask or QTRY_COMPARE, and timers fire
 * when the test advances them.
 */
#include "backend_fixture.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/services/diagnostics/crash_signal_lines.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/services/session/session_marker.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// Keeps lines in a map by id, so a test can read back kind and arguments.
class MemoryLines final : public CrashSignalLines {
public:
    void add(const QString& kind, const QString& id, Instant, const Args& args) override
    {
        // The first add for an id wins. A second add with the same id changes neither kind nor
        // arguments; later changes have to go through update.
        if (!lines.contains(id))
            lines.insert(id, {kind, args});
    }
    void update(const QString& id, const Args& args) override
    {
        // Without this check lines[id] would create an entry with an empty kind, and a test that
        // looks for a missing line would find one.
        if (!lines.contains(id))
            return;
        for (auto it = args.begin(); it != args.end(); ++it)
            lines[id].second.insert(it.key(), it.value());
    }
    std::optional<Args> argsOf(const QString& id) const override
    {
        return lines.contains(id) ? std::optional<Args>(lines.value(id).second) : std::nullopt;
    }
    QMap<QString, std::pair<QString, Args>> lines;
};

// Proof per process id, as a table the test fills.
class FakeFinder final : public CrashProofFinder {
public:
    // Has no co_await, so the answer is ready as soon as the call returns. A test can add a proof
    // between two calls, and the next call for that pid then finds it.
    QCoro::Task<std::optional<NativeCrashProof>> find(CrashProofQuery query) override
    {
        ++calls;
        windows.push_back(query);
        co_return proofs.contains(query.pid) ? std::optional<NativeCrashProof>(proofs.value(query.pid)) : std::nullopt;
    }
    // Keyed by process id alone: the fake does not check that the proof's time lies within the
    // query's window.
    QMap<qint64, NativeCrashProof> proofs;
    std::vector<CrashProofQuery> windows;
    int calls = 0;
};

// Builds a session record that starts startSecond seconds after 1700000000 and was last updated 42
// seconds later. The tests rely on that gap: it is the uptime of 42 expected in the tracked event.
// The build equals the one the controller runs as, so the version is what sets a record apart from
// the running program.
SessionRecord run(qint64 pid, const QString& version, bool running, int startSecond)
{
    SessionRecord record;
    record.state = running ? u"running"_s : u"ended"_s;
    record.pid = pid;
    record.version = version;
    record.build = u"77"_s;
    record.startedAt = Instant(std::chrono::seconds(1'700'000'000 + startSecond));
    record.updatedAt = record.startedAt + std::chrono::seconds(42);
    return record;
}

// Uses the same base second as run, so segfaultAt(100) lies 100 seconds after the start of a run
// built with startSecond 0. 0xb is 11, the number of SIGSEGV on Linux.
NativeCrashProof segfaultAt(int second)
{
    NativeCrashProof proof = makeProof(u"signal_handler"_s, Instant(std::chrono::seconds(1'700'000'000 + second)),
                                       u"0xb"_s, {u"/opt/korvel/libkorvel_native.so(+0x1a2b) [0x7f00]"_s});
    return proof;
}

// Owns what the controller works with. Declaration order matters: timers and outbox are built from
// clock, so clock comes first, and controller comes last so that it is destroyed while the outbox
// it points to and the members its callbacks read still exist. The callbacks capture this, so the
// object must stay where it was built.
struct Signals {
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant(std::chrono::seconds(1'700'001'000)));
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<PreferenceStore> preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    std::shared_ptr<FixedTelemetryConsent> consent = std::make_shared<FixedTelemetryConsent>();
    std::shared_ptr<MemoryLines> lines = std::make_shared<MemoryLines>();
    CrashOutbox outbox{clock};
    std::vector<std::pair<QString, QVariantMap>> tracked;
    std::function<QCoro::Task<Result<CrashResponse>>(CrashSubmission, bool)> submit;
    std::optional<QString> offered;
    QList<QStringList> statusAsked;
    QList<CrashStatusItem> statusItems;
    std::unique_ptr<CrashSignalsController> controller;

    explicit Signals(std::shared_ptr<BackendService> backend = nullptr, const CrashSignalsState& stored = {})
    {
        // Has to happen before make(): a test such as openReceiptsExpireAfterNinetyDays calls
        // evaluateFixes right after construction and expects the stored receipts to be there. With
        // the default argument an empty state is written.
        waitTask(preferences->setString(QString::fromLatin1(CrashSignalsStore::key),
                                        QString::fromStdString(stored.toJson().dump())));
        outbox.configure(dir.filePath(u"pending_crashes"_s), [this] { return consent->crashReportsEnabled(); });
        submit = [backend](CrashSubmission submission, bool userChoice) {
            return submitCrashSubmission(backend, std::move(submission), userChoice);
        };
        controller = make();
    }
    std::unique_ptr<CrashSignalsController> make()
    {
        CrashSignalsInputs inputs;
        inputs.store = std::make_shared<CrashSignalsStore>(preferences);
        inputs.policy = consent;
        inputs.lines = lines;
        inputs.runningVersion = u"2.3.4"_s;
        inputs.runningBuild = u"77"_s;
        inputs.offeredVersion = [this] { return offered; };
        inputs.fetchStatus = [this](QStringList ids) -> QCoro::Task<Result<QList<CrashStatusItem>>> {
            statusAsked.append(ids);
            co_return Result<QList<CrashStatusItem>>::success(statusItems);
        };
        // Goes through the submit member instead of copying it, so replacing s.submit affects a
        // controller that already exists.
        inputs.submit = [this](CrashSubmission s, bool userChoice) { return submit(std::move(s), userChoice); };
        inputs.track = [this](const QString& name, const QVariantMap& properties) { tracked.push_back({name, properties}); };
        inputs.clock = clock;
        inputs.timers = timers;
        inputs.outbox = &outbox;
        return std::make_unique<CrashSignalsController>(std::move(inputs));
    }
    QStringList queued() const
    {
        return QDir(dir.filePath(u"pending_crashes"_s)).entryList({u"*.json"_s}, QDir::Files, QDir::Name);
    }
};

// Same second as the starting time of the clock in Signals. Ages given in days are counted back
// from here, so the two values must change together, or receipts would look older or younger to
// the controller than the test says.
const Instant kDay0 = Instant(std::chrono::seconds(1'700'001'000));

CrashReceipt receiptOf(const QString& id, const QString& group, const QString& fixedIn, int daysAgo)
{
    CrashReceipt receipt;
    receipt.crashId = id;
    receipt.groupId = group;
    receipt.at = kDay0 - std::chrono::days(daysAgo);
    receipt.version = u"2.3.3"_s;
    receipt.build = u"77"_s;
    receipt.state = fixedIn.isEmpty() ? u"open"_s : u"fix_out"_s;
    receipt.fixedIn = fixedIn;
    return receipt;
}

CrashSubmission nativeCrash(const QString& localId, const QString& version, int second)
{
    CrashSubmission submission;
    submission.localId = localId;
    submission.kind = u"native_crash"_s;
    submission.appVersion = version;
    submission.build = u"77"_s;
    submission.crashedAt = Instant(std::chrono::seconds(1'700'000'000 + second));
    return submission;
}

} // namespace

class CrashSignalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void launchEvaluation_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("proven");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("another version") << u"2.3.3"_s << true << true << u"replaced"_s;
        QTest::newRow("proven crash") << u"2.3.4"_s << true << true << u"crashed"_s;
        QTest::newRow("no proof") << u"2.3.4"_s << true << false << u"ended_badly"_s;
        QTest::newRow("stamped end") << u"2.3.4"_s << false << true << u"normal"_s;
    }

    void launchEvaluation()
    {
        QFETCH(QString, version);
        QFETCH(bool, running);
        QFETCH(bool, proven);
        QFETCH(QString, outcome);
        Signals s;
        auto finder = std::make_shared<FakeFinder>();
        if (proven)
            finder->proofs.insert(7, segfaultAt(100));
        waitTask(s.controller->evaluateLaunch(finder, nullptr, {run(7, version, running, 0)}));
        const auto& state = s.controller->state();
        QCOMPARE(state.sessions.size(), 1);
        QCOMPARE(toWire(state.sessions[0].outcome), outcome);
        QVERIFY(state.firstSeen.contains(u"2.3.4"_s));
        // A session with a stamped end is not looked up, although the finder holds a proof for pid
        // 7.
        QCOMPARE(finder->calls, running ? 1 : 0);
        const bool crashed = outcome == u"crashed"_s;
        QCOMPARE(s.queued().size(), crashed ? 1 : 0);
        QCOMPARE(bool(s.controller->visibleCard()), crashed);
        QCOMPARE(s.timers->pendingCount(), size_t(outcome == u"ended_badly"_s ? 3 : 0));
        if (crashed) {
            QCOMPARE(s.controller->visibleCard()->crashAt, std::optional<Instant>(segfaultAt(100).at));
            // The line id is built from pid 7 and the start of the run in microseconds, not the
            // crash time: 1700000000 seconds times 1000000 gives 1700000000000000.
            QVERIFY(s.lines->argsOf(u"sig-crash-native-7-1700000000000000"_s));
        }
    }

    // The records go in newest first, and the finder is asked oldest first. Run 8 starts at second
    // 0 and its window ends at second 500, where run 9 starts; run 9 has no successor, so its
    // window ends at the clock's now, second 1000.
    void windowsRunToTheNextStart()
    {
        Signals s;
        auto finder = std::make_shared<FakeFinder>();
        waitTask(s.controller->evaluateLaunch(finder, nullptr,
                                              {run(9, u"2.3.4"_s, true, 500), run(8, u"2.3.4"_s, true, 0)}));
        QCOMPARE(finder->windows.size(), size_t(2));
        QCOMPARE(finder->windows[0].pid, qint64(8));
        QCOMPARE(finder->windows[0].end, run(9, u"2.3.4"_s, true, 500).startedAt);
        QCOMPARE(finder->windows[1].end, s.clock->now());
    }

    // Rescans come due by 30, 90 and 180 seconds after the launch. The first finds nothing, the
    // proof is added before the second, and the entry already in the history changes from
    // ended_badly to crashed instead of a new one being added.
    void proofArrivingLaterTurnsEndedBadlyIntoCrashed()
    {
        Signals s;
        auto finder = std::make_shared<FakeFinder>();
        waitTask(s.controller->evaluateLaunch(finder, nullptr, {run(7, u"2.3.4"_s, true, 0)}));
        s.timers->advance(std::chrono::seconds(30));
        QTRY_COMPARE(finder->calls, 2);
        finder->proofs.insert(7, segfaultAt(100));
        s.timers->advance(std::chrono::seconds(60));
        QTRY_COMPARE(s.controller->state().sessions.value(0).outcome, SessionOutcome::crashed);
        s.timers->advance(std::chrono::seconds(90));
        // The third rescan no longer asks the finder: one call at launch and two rescans make 3.
        // Nor is session_ended_badly tracked, since the crash is now proven.
        QCOMPARE(finder->calls, 3);
        QCOMPARE(s.controller->state().sessions.size(), 1);
        QCOMPARE(s.queued().size(), 1);
        QVERIFY(s.tracked.empty());
    }

    void unprovenRunIsTrackedAfterTheLastRescan()
    {
        Signals s;
        auto finder = std::make_shared<FakeFinder>();
        waitTask(s.controller->evaluateLaunch(finder, nullptr, {run(7, u"2.3.4"_s, true, 0)}));
        // 180 is 30 + 60 + 90, the whole rescan schedule, so one advance uses up the last chance
        // to find proof. Tracking earlier would count a run whose proof arrives late, as in the
        // test above.
        s.timers->advance(std::chrono::seconds(180));
        QTRY_COMPARE(s.tracked.size(), size_t(1));
        QCOMPARE(s.tracked[0].first, u"session_ended_badly"_s);
        QCOMPARE(s.tracked[0].second.value(u"uptime_s"_s).toLongLong(), 42);
        QCOMPARE(s.tracked[0].second.value(u"rebooted"_s).toString(), u"unknown"_s);
        QCOMPARE(toWire(s.controller->state().sessions[0].outcome), u"ended_badly"_s);
    }

    void withoutConsentTheCardHoldsTheReport()
    {
        Signals s;
        s.consent->set(false, true);
        auto finder = std::make_shared<FakeFinder>();
        finder->proofs.insert(7, segfaultAt(100));
        waitTask(s.controller->evaluateLaunch(finder, nullptr, {run(7, u"2.3.4"_s, true, 0)}));
        QVERIFY(s.queued().isEmpty());
        const auto held = s.controller->unsentReport();
        QVERIFY(held);
        QCOMPARE(held->kind, u"native_crash"_s);
        // The signature joins the exception code and the file name of the frame:
        // /opt/korvel/libkorvel_native.so(+0x1a2b) loses its folder and its offset, which leaves
        // 0xb:libkorvel_native.so.
        QCOMPARE(held->nativeSignature, std::optional<QString>(u"0xb:libkorvel_native.so"_s));
    }

    void recordsAndStoreRules()
    {
        SessionEndCard card;
        card.shownAt = Instant(std::chrono::seconds(0));
        card.interruptedIds = {4};
        // The card lasts 24 hours, end excluded: at 23:59 it shows, at exactly 24:00 it does not.
        QVERIFY(card.visibleAt(card.shownAt + std::chrono::hours(24) - std::chrono::minutes(1)));
        QVERIFY(!card.visibleAt(card.shownAt + std::chrono::hours(24)));
        card.interruptedIds.clear();
        QVERIFY(!card.visibleAt(card.shownAt));
        // Bad optional values do not lose the receipt: a null state becomes open, and an unknown
        // final leaves the receipt open.
        const auto receipt = CrashReceipt::fromJson(Json{{"crash_id", "c"}, {"at", "2024-01-01T00:00:00Z"}, {"state", nullptr},
                                                         {"final", "unknown"}});
        QVERIFY(receipt);
        QCOMPARE(receipt->state, u"open"_s);
        QVERIFY(receipt->isOpen());
        QVERIFY(!SessionHistoryEntry::fromJson(Json{{"at", "2024-01-01T00:00:00Z"}, {"outcome", "exploded"}}));
        QVERIFY(CrashSignalsState::fromJson(parseJsonLenient("{not json")).sessions.isEmpty());
        // One field of the wrong type empties the whole state, including the valid first_seen next
        // to it.
        QVERIFY(!CrashSignalsState::fromJson(Json{{"sessions", "x"}, {"first_seen", {{"1.0", "2024-01-01T00:00:00Z"}}}})
                     .firstSeen.contains(u"1.0"_s));
        CrashSignalsState many;
        // 101 sessions against a cap of 100, and 31 versions against a cap of 30. The oldest
        // session, at second 0, goes, so the first one left is at second 1.
        for (int i = 0; i < 101; ++i)
            many.sessions.append({u"1"_s, u"1"_s, Instant(std::chrono::seconds(i)), SessionOutcome::normal});
        for (int i = 0; i < 31; ++i) {
            many.firstSeen.insert(QString::number(i), Instant(std::chrono::seconds(i)));
            many.completions.insert(QString::number(i), 1);
        }
        const CrashSignalsState capped = many.capped();
        QCOMPARE(capped.sessions.size(), 100);
        QCOMPARE(capped.sessions.first().at, Instant(std::chrono::seconds(1)));
        QCOMPARE(capped.firstSeen.size(), 30);
        QVERIFY(!capped.firstSeen.contains(u"0"_s));
        // The completion count of a version goes together with its first_seen entry, here for
        // version 0.
        QVERIFY(!capped.completions.contains(u"0"_s));
    }

    // A run that dies of SIGSEGV with the handler installed; the next start
    // proves the crash, reports it and keeps the backend's receipt.
    void segfaultingRunIsReportedAtTheNextStart()
    {
        FacadeFixture f;
        f.backend.answerData("POST", "/crashes", Json{{"id", "crash-1"}, {"crash_group_id", "group-1"}});
        Signals s(f.service());
        const QString support = s.dir.filePath(u"support"_s);
        QProcess child;
        child.start(QCoreApplication::applicationDirPath() + u"/native_crash_child"_s, {support});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // After a crash on Unix, QProcess gives the number of the signal as the exit code. SIGSEGV
        // is 11, which returns below as the 0xb of the signature.
        QCOMPARE(child.exitCode(), SIGSEGV);

        auto clock = std::make_shared<SystemClock>();
        SessionMarker marker({clock, s.timers, [] { return qint64(1); }});
        const QList<SessionRecord> previous =
            marker.start(u"2.3.4"_s, u"77"_s, support, QDir(support).filePath(u"stamps"_s), u"com.korvel.app"_s);
        QCOMPARE(previous.size(), 1);
        QVERIFY(previous[0].isRunning());
        // The window of the last run ends at the controller's now. Left at 1700001000, it would
        // close before the child had even started, and its proof would fall outside.
        s.clock->set(clock->now());
        auto finder = std::make_shared<LinuxCrashProofFinder>(support, nullptr);
        waitTask(s.controller->evaluateLaunch(finder, &marker, previous));
        QCOMPARE(toWire(s.controller->state().sessions.value(0).outcome), u"crashed"_s);
        marker.waitUntilWritten();
        QVERIFY(marker.readPending().isEmpty());
        QCOMPARE(s.queued().size(), 1);

        s.controller->onBackendWired();
        QTRY_COMPARE(s.controller->state().receipts.size(), 1);
        QVERIFY(s.queued().isEmpty());
        const Json body = f.backend.requests("/crashes").at(0).body;
        QVERIFY(body["kind"] == Json("native_crash"));
        QVERIFY(QString::fromStdString(body["native_signature"].get<std::string>()).startsWith(u"0xb:"_s));
        QVERIFY(QString::fromStdString(body["error_message"].get<std::string>()).startsWith(u"Exception 0xb"_s));
        QVERIFY(body["severity"] == Json("critical"));
        const CrashReceipt receipt = s.controller->state().receipts.first();
        QCOMPARE(receipt.crashId, u"crash-1"_s);
        QCOMPARE(receipt.groupId, u"group-1"_s);
        QCOMPARE(s.lines->argsOf(*s.controller->state().card->lineId)->value(u"reported"_s), u"1"_s);
        // A second store over the same preferences reads what was really saved, not the
        // controller's memory. The save may finish later, hence the retry.
        QTRY_COMPARE(CrashSignalsStore(s.preferences).load().receipts.size(), 1);
    }

    // The backend proves a fix that the offered update carries; the same
    // group then crashes again on the fixed version.
    void acceptedReportsOfferFixesAndProveThemWrong()
    {
        Signals s;
        s.offered = u"3.1.0"_s;
        waitTask(s.controller->onNativeReportAccepted(nativeCrash(u"a"_s, u"2.3.4"_s, 10),
                                                      CrashResponse{u"c1"_s, u"g1"_s, CrashFixInfo{u"3.1.0"_s, true}}));
        QCOMPARE(s.controller->state().receipts.size(), 1);
        QCOMPARE(s.controller->state().receipts[0].state, u"fix_out"_s);
        QCOMPARE(s.lines->lines.value(u"sig-fix-g1"_s).first, u"crashFixOffered"_s);
        QCOMPARE(s.lines->lines.value(u"sig-fix-g1"_s).second.value(u"version"_s), u"3.1.0"_s);
        QCOMPARE(s.controller->fixBulletsFor(u"3.1.0"_s).size(), 1);

        // The crash on 3.1.0 has the group that 3.1.0 was to fix, so the first receipt is closed
        // as again and a new open one is added. This line's id takes the crash id c2, not the
        // group.
        waitTask(s.controller->onNativeReportAccepted(nativeCrash(u"b"_s, u"3.1.0"_s, 20),
                                                      CrashResponse{u"c2"_s, u"g1"_s, std::nullopt}));
        const auto& receipts = s.controller->state().receipts;
        QCOMPARE(receipts.size(), 2);
        QCOMPARE(receipts[0].finalReason, std::optional<ReceiptFinal>(ReceiptFinal::again));
        QCOMPARE(receipts[1].crashId, u"c2"_s);
        QCOMPARE(receipts[1].state, u"open"_s);
        QCOMPARE(s.lines->lines.value(u"sig-again-c2"_s).second.value(u"reported"_s), u"1"_s);

        // Without a group nothing is proven wrong.
        waitTask(s.controller->onNativeReportAccepted(nativeCrash(u"c"_s, u"3.1.0"_s, 30),
                                                      CrashResponse{u"c3"_s, std::nullopt, std::nullopt}));
        QVERIFY(!s.lines->lines.contains(u"sig-again-c3"_s));
    }

    void statusChecksAskForFiftyOpenReceiptsEverySixHours()
    {
        CrashSignalsState stored;
        // Newest first, so the first fifty in list order outlive the cap.
        for (int i = 0; i < 60; ++i)
            stored.receipts << receiptOf(u"c"_s + QString::number(i), QString(), QString(), i + 1);
        Signals s(nullptr, stored);
        s.statusItems = {{u"c0"_s, u"g0"_s, u"fix_out"_s, u"2.4.0"_s},
                         {u"c1"_s, QString(), u"wont_fix"_s, QString()},
                         {u"nobody"_s, QString(), u"regressed"_s, QString()}};
        s.controller->onBackendWired();
        s.timers->advance(std::chrono::seconds(59));
        QVERIFY(s.statusAsked.isEmpty());
        s.timers->advance(std::chrono::seconds(1));
        QTRY_COMPARE(s.statusAsked.size(), 1);
        QCOMPARE(s.statusAsked[0].size(), 50);
        QCOMPARE(s.statusAsked[0].first(), u"c0"_s);
        const auto receipt = [&s](const QString& id) -> std::optional<CrashReceipt> {
            for (const CrashReceipt& r : s.controller->state().receipts) {
                if (r.crashId == id)
                    return r;
            }
            return std::nullopt;
        };
        // 50 remain although c1, one of the 50 asked about, is gone, so an older receipt beyond
        // those 50 was still there to fill the gap.
        QCOMPARE(s.controller->state().receipts.size(), 50);
        QCOMPARE(receipt(u"c0"_s)->state, u"fix_out"_s);
        QCOMPARE(receipt(u"c0"_s)->groupId, u"g0"_s);
        QCOMPARE(receipt(u"c0"_s)->fixedIn, u"2.4.0"_s);
        // Closed as "wont_fix", it is the first to go under the cap of 50.
        QVERIFY(!receipt(u"c1"_s));
        QVERIFY(receipt(u"c2"_s)->isOpen());

        // Six hours are 21600 seconds: 21599 bring no second request, one more does.
        s.timers->advance(std::chrono::seconds(21'599));
        QCOMPARE(s.statusAsked.size(), 1);
        s.timers->advance(std::chrono::seconds(1));
        QTRY_COMPARE(s.statusAsked.size(), 2);
        QVERIFY(!s.statusAsked[1].contains(u"c1"_s));
    }

    void fixHoldsAfterAWeekOfCleanRuns_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("sessions");
        QTest::addColumn<bool>("oneCrashed");
        QTest::addColumn<int>("completions");
        QTest::addColumn<bool>("held");
        QTest::newRow("eight days, five clean, three done") << 8 << 5 << false << 3 << true;
        QTest::newRow("one crashed session") << 8 << 5 << true << 3 << false;
        // Four clean sessions are too few, five are enough; in the same way two completions fail
        // and three pass.
        QTest::newRow("four sessions") << 8 << 4 << false << 3 << false;
        QTest::newRow("two completions") << 8 << 5 << false << 2 << false;
        QTest::newRow("six days") << 6 << 5 << false << 3 << false;
    }

    void fixHoldsAfterAWeekOfCleanRuns()
    {
        QFETCH(int, days);
        QFETCH(int, sessions);
        QFETCH(bool, oneCrashed);
        QFETCH(int, completions);
        QFETCH(bool, held);
        CrashSignalsState stored;
        stored.receipts << receiptOf(u"c1"_s, u"g1"_s, u"2.3.4"_s, 20);
        stored.firstSeen.insert(u"2.3.3"_s, kDay0 - std::chrono::days(30));
        stored.firstSeen.insert(u"2.3.4"_s, kDay0 - std::chrono::days(days));
        for (int i = 0; i < sessions; ++i)
            stored.sessions << SessionHistoryEntry{u"2.3.4"_s, u"77"_s, kDay0 - std::chrono::hours(i + 1),
                                                   oneCrashed && i == 0 ? SessionOutcome::crashed : SessionOutcome::normal};
        // A crash on 2.3.3 must not count against the fix in 2.3.4; the row that passes contains
        // it too.
        stored.sessions << SessionHistoryEntry{u"2.3.3"_s, u"77"_s, kDay0 - std::chrono::days(25), SessionOutcome::crashed};
        // One short of the row's value: recordCompletion adds the last one and the fixes are
        // evaluated in the same call, so the verdict is there when it returns.
        stored.completions.insert(u"2.3.4"_s, completions - 1);
        Signals s(nullptr, stored);
        s.controller->recordCompletion();
        QCOMPARE(s.controller->state().completions.value(u"2.3.4"_s), qint64(completions));
        QCOMPARE(s.controller->state().receipts[0].finalReason,
                 held ? std::optional<ReceiptFinal>(ReceiptFinal::held) : std::nullopt);
        QCOMPARE(s.lines->lines.contains(u"sig-held-c1"_s), held);
    }

    void openReceiptsExpireAfterNinetyDays()
    {
        CrashSignalsState stored;
        // The receipt of 91 days expires even though its fix 9.0.0 is on offer, and it leaves no
        // line; that of 89 days stays open.
        stored.receipts << receiptOf(u"old"_s, u"g"_s, u"9.0.0"_s, 91) << receiptOf(u"young"_s, u"h"_s, QString(), 89);
        Signals s(nullptr, stored);
        s.offered = u"9.0.0"_s;
        s.controller->evaluateFixes();
        QCOMPARE(s.controller->state().receipts[0].finalReason, std::optional<ReceiptFinal>(ReceiptFinal::expired));
        QVERIFY(s.controller->state().receipts[1].isOpen());
        QVERIFY(s.lines->lines.isEmpty());
    }

    void withdrawnConsentEmptiesReceiptsAndStopsStatusChecks()
    {
        CrashSignalsState stored;
        stored.receipts << receiptOf(u"c1"_s, QString(), QString(), 1);
        Signals s(nullptr, stored);
        s.controller->onBackendWired();
        // Withdrawal empties the receipts within the call. Giving consent back does not start the
        // status timer again, so the pending count stays 0.
        s.consent->set(false, true);
        QVERIFY(s.controller->state().receipts.isEmpty());
        s.consent->set(true, true);
        QCOMPARE(s.timers->pendingCount(), size_t(0));
    }

    void recoveryFailuresWaitForTheLaunchOutcome_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("kept");
        QTest::newRow("ended badly") << true << true;
        QTest::newRow("ended normally") << false << false;
    }

    void recoveryFailuresWaitForTheLaunchOutcome()
    {
        QFETCH(bool, running);
        QFETCH(bool, kept);
        Signals s;
        // Comes before the outcome is known, so the rows are held and no card is made yet. An
        // ended_badly launch turns them into a card, a normal one shows none.
        s.controller->onRecoveryFailedRows({4, 5});
        QVERIFY(!s.controller->state().card);
        waitTask(s.controller->evaluateLaunch(std::make_shared<FakeFinder>(), nullptr, {run(7, u"2.3.4"_s, running, 0)}));
        QCOMPARE(bool(s.controller->visibleCard()), kept);
        if (!kept)
            return;
        QCOMPARE(s.controller->state().card->interruptedIds, (QList<qint64>{4, 5}));
        const QString line = u"sig-interrupted-"_s + QString::number(s.clock->now().time_since_epoch().count());
        QCOMPARE(s.lines->lines.value(line).second.value(u"n"_s), u"2"_s);
        s.controller->onRecoveryFailedRows({5, 6});
        QCOMPARE(s.controller->state().card->interruptedIds, (QList<qint64>{4, 5, 6}));
        // Of the rows in the second list, those missing from the first leave the card: 4 and 6 go,
        // 5 stays. The line's n follows the new length.
        s.controller->pruneInterrupted({5}, {4, 5, 6});
        QCOMPARE(s.controller->state().card->interruptedIds, (QList<qint64>{5}));
        QCOMPARE(s.lines->lines.value(line).second.value(u"n"_s), u"1"_s);
        s.controller->onNewDownload();
        QVERIFY(!s.controller->visibleCard());
    }
};

KORVEL_TEST_CLASS(CrashSignalsTest);
#include "tst_crash_signals.moc"
