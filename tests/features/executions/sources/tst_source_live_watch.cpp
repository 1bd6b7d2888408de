/*
 * Drives the live watch against real execution tables, with the clock, the probe's answers and the
 * attempt ids scripted by the test. A watched item is a row whose trigger_kind is liveWatch; a
 * step claims the oldest due one under a lease, asks the probe about the stream and writes the
 * decision back. That decision schedules another probe, admits the execution for download or ends
 * the item. Some tests take whole steps through process(), others call the repository's claim and
 * completion apart, so that a change can be slipped in between. Later tests cover the way back
 * from a download: recording a live start once, and returning a late stream to the watch.
 */
#include "core/services/work_admission/process_work_admission_gate.h"
#include "execution_tables.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/executions/data/source_live_watch_processor.h"
#include "features/source_execution/data/ytdlp_live_metadata_probe.h"
#include "features/source_execution/domain/live_watch_cadence_policy.h"
#include "core/utils/async/permit_pool.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;
using ProcessOutcome = SourceLiveWatchProcessOutcome;

namespace {

// Writes admitted execution ids into a list it does not own. The list belongs to the fixture, so a
// test can read it while the processor holds this object; it must outlive the processor.
class RecordedAdmission final : public LiveWatchAdmission {
public:
    explicit RecordedAdmission(QStringList& admitted)
        : m_admitted(admitted)
    {
    }
    void admit(const QString& executionId) override { m_admitted << executionId; }

private:
    QStringList& m_admitted;
};

// "attempt-1", "attempt-2", ... counted in the test.
class CountedAttemptIds final : public LiveProbeAttemptIds {
public:
    explicit CountedAttemptIds(int& count)
        : m_count(count)
    {
    }
    // Increments before formatting, so a count of 0 gives "attempt-1". The count lives in the
    // fixture, which lets init() restart the numbering for each test.
    QString next() override { return QStringLiteral("attempt-%1").arg(++m_count); }

private:
    int& m_count;
};

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each one
// starts with new tables, a new gate and a new processor. State kept in members must therefore be
// renewed in init(), or it leaks into the next test.
class SourceLiveWatchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ExecutionTables> m_tables;
    // Shared with the processor through livePorts(), so a test that claims or completes through
    // repo() works on the same rows as process().
    std::shared_ptr<SourceExecutionRepository> m_repository;
    // What the probe's yt-dlp answers, per watched id; a missing id fails the run.
    QMap<QString, YtDlpVideoInfo> m_streams;
    // Ids in the order they were asked for, failed probes included, since the id is noted before
    // its answer is looked up.
    QStringList m_probed;
    QStringList m_admitted;
    // Kept here as well as in the ports, so that a test can close admission from outside and count
    // the leases a step leaves behind.
    std::shared_ptr<ProcessWorkAdmissionGate> m_gate;
    std::shared_ptr<SourceLiveWatchProcessor> m_processor;
    int m_attempts = 0;

    ExecutionTables& t() { return *m_tables; }
    SourceExecutionRepository& repo() { return *m_repository; }

    // Stores an item as the watch expects to find it: still a skeleton, upcoming, with a first
    // probe time and a deadline seven days ahead. dueInSeconds counts from the test clock: 0 is
    // due now, 60 is due in a minute, -500 is long overdue.
    void watchItem(const QString& execution, const QString& videoId, int position, qint64 dueInSeconds,
                   Columns extra = {})
    {
        Columns columns{{QStringLiteral("trigger_kind"), QStringLiteral("liveWatch")},
                        {QStringLiteral("live_status"), QStringLiteral("is_upcoming")},
                        {QStringLiteral("canonical_media_id"), videoId},
                        {QStringLiteral("next_probe_at"), t().now().addSecs(dueInSeconds)},
                        {QStringLiteral("watch_deadline_at"), t().now().addDays(7)}};
        // Extras follow the defaults. The test without a canonical id relies on this order: it
        // names canonical_media_id a second time, with null.
        columns.insert(columns.end(), extra.begin(), extra.end());
        t().addItem(execution, videoId, position, QStringLiteral("skeleton"), columns);
    }
    // Scripts the probe's next answers for an id. A second call for the same id replaces the
    // first, which is how a test moves a stream from upcoming to live; leaving out the release
    // gives an answer without a start time.
    void stream(const QString& id, const char* liveStatus, std::optional<QDateTime> release = {})
    {
        YtDlpVideoInfo info;
        info.id = id;
        info.liveStatus = QString::fromUtf8(liveStatus);
        info.releaseTimestamp = release;
        m_streams.insert(id, info);
    }
    // Blocks until one step is over. A step handles at most one due item, so tests call this once
    // for each probe they expect.
    SourceLiveWatchProcessResult process() { return waitTask(m_processor->processOneDue()); }
    // The processor's parts over this test's tables, probe answers and records.
    SourceLiveWatchProcessor::Ports livePorts()
    {
        // The probe, admission, id source and permit pools are new on each call, while repository,
        // clock and gate are the fixture's own. init() must have set those three first.
        SourceLiveWatchProcessor::Ports ports;
        ports.repository = m_repository;
        // The closure keeps a pointer to this fixture and is stored in the probe, so neither the
        // probe nor the processor may outlive the test. Everything after the first "v=" is the id:
        // a URL ending in watch?v=s1 gives "s1".
        ports.probe = std::make_shared<YtDlpLiveMetadataProbe>([this](QString url, int) -> QCoro::Task<YtDlpVideoInfo> {
            const QString id = url.section(QStringLiteral("v="), 1);
            m_probed << id;
            // Thrown inside the coroutine, so the error reaches the caller when it awaits the
            // task, as a failed run would, and not at the call itself.
            if (!m_streams.contains(id))
                throw YtDlpException(YtDlpErrorType::networkError, QStringLiteral("connection reset"));
            co_return m_streams.value(id);
        });
        ports.admission = std::make_shared<RecordedAdmission>(m_admitted);
        // The same clock the tests advance, so moving it is what makes a scheduled probe due; no
        // test waits in real time.
        ports.clock = m_tables->clock;
        ports.attemptIds = std::make_shared<CountedAttemptIds>(m_attempts);
        ports.preparationPermits = std::make_shared<PermitPool>(2);
        // A pool of one: if a step kept its permit, the next process() in the same test could not
        // get one.
        ports.liveProbePermits = std::make_shared<PermitPool>(1);
        ports.gate = m_gate;
        return ports;
    }

private Q_SLOTS:
    // Order matters here. The repository needs the database of the new tables, and livePorts()
    // reads the repository, the clock and the gate, so the processor comes last; a null part would
    // make its constructor throw.
    void init()
    {
        m_tables = std::make_unique<ExecutionTables>();
        m_repository = std::make_shared<SourceExecutionRepository>(m_tables->db);
        m_streams.clear();
        m_probed.clear();
        m_admitted.clear();
        m_attempts = 0;
        m_gate = std::make_shared<ProcessWorkAdmissionGate>();
        m_processor = std::make_shared<SourceLiveWatchProcessor>(livePorts(), QStringLiteral("app-test"));
    }
    // Releases in the reverse order of init(): the processor holds the repository, and the
    // repository was built on the database inside the tables.
    void cleanup()
    {
        m_processor.reset();
        m_repository.reset();
        m_tables.reset();
    }

    // Removes one part at a time from an otherwise complete set, so that the refusal can only come
    // from that part, and checks that the message names it. A part added to Ports as required
    // needs a row here.
    void aMissingPartIsRefusedByName()
    {
        using Ports = SourceLiveWatchProcessor::Ports;
        using Drop = void (*)(Ports&);
        // The lambdas capture nothing, so each converts to the plain function pointer that Drop
        // stands for.
        const std::pair<Drop, const char*> parts[] = {
            {[](Ports& p) { p.repository.reset(); }, "SourceExecutionRepository"},
            {[](Ports& p) { p.probe.reset(); }, "YtDlpLiveMetadataProbe"},
            {[](Ports& p) { p.admission.reset(); }, "LiveWatchAdmission"},
            {[](Ports& p) { p.clock.reset(); }, "Clock"},
            {[](Ports& p) { p.attemptIds.reset(); }, "LiveProbeAttemptIds"},
            {[](Ports& p) { p.preparationPermits.reset(); }, "preparation PermitPool"},
            {[](Ports& p) { p.liveProbePermits.reset(); }, "live probe PermitPool"},
            {[](Ports& p) { p.gate.reset(); }, "ProcessWorkAdmissionGate"},
        };
        for (const auto& [drop, name] : parts) {
            // Built anew for each row, because the constructor takes the ports by move and the
            // previous row has one part cleared.
            Ports ports = livePorts();
            drop(ports);
            try {
                SourceLiveWatchProcessor processor(std::move(ports), QStringLiteral("app-test"));
                // Reached only when the constructor accepted the incomplete set. The failure text
                // is the part's name, which tells the rows apart.
                QFAIL(name);
            } catch (const std::invalid_argument& refused) {
                QVERIFY2(QString::fromUtf8(refused.what()).contains(QLatin1String(name)), refused.what());
            }
        }
    }

    // Claims follow the creation time of the execution and then the position of the item, not the
    // order of insertion. "new" is stored before "old" and o2 before o1, so the expected o1, o2,
    // n1 cannot come about by insertion order.
    void dueItemsAreProbedOldestExecutionFirst()
    {
        t().addSession(QStringLiteral("new"), QStringLiteral("active"),
                       {{QStringLiteral("created_at"), t().now().addSecs(-10)}});
        t().addSession(QStringLiteral("old"), QStringLiteral("active"),
                       {{QStringLiteral("created_at"), t().now().addSecs(-100)}});
        t().addSession(QStringLiteral("paused"), QStringLiteral("active"), {{QStringLiteral("control_intent"), QStringLiteral("pause")}});
        watchItem(QStringLiteral("new"), QStringLiteral("n1"), 0, 0);
        watchItem(QStringLiteral("old"), QStringLiteral("o2"), 1, 0);
        watchItem(QStringLiteral("old"), QStringLiteral("o1"), 0, 0);
        // Overdue by 500 seconds, more than the others, and still not to be claimed, because its
        // execution is paused.
        watchItem(QStringLiteral("paused"), QStringLiteral("p1"), 0, -500);
        watchItem(QStringLiteral("new"), QStringLiteral("later"), 1, 60);
        // A blank attempt id must be refused as an error. The loop below then still gets o1 first,
        // so the refused call has leased nothing.
        QVERIFY(failureOf(repo().claimDueLiveProbe(t().now(), QStringLiteral(" "), QStringLiteral("app-x"))));
        QStringList claimed;
        // Four tries for three claimable items: the last one comes back empty, as p1 is paused and
        // "later" is not due yet. The index goes into the attempt id, which is why o1 ends up with
        // a0.
        for (int i = 0; i < 4; ++i) {
            const auto claim = waitTask(repo().claimDueLiveProbe(t().now(), QStringLiteral("a%1").arg(i), QStringLiteral("app-x")));
            if (claim)
                claimed << claim->mediaId;
        }
        QCOMPARE(claimed, (QStringList{"o1", "o2", "n1"}));
        QCOMPARE(t().item(QStringLiteral("probe_lease_owner_id"), QStringLiteral("o1")), QStringLiteral("app-x"));
        // A claim leases the item for 120 seconds from the moment it was made. The times below are
        // worked out from this.
        QCOMPARE(t().itemValue(QStringLiteral("probe_lease_expires_at"), QStringLiteral("o1")).toDateTime(), t().now().addSecs(120));
        QCOMPARE(t().item(QStringLiteral("runtime_attempt_id"), QStringLiteral("o1")), QStringLiteral("a0"));
        QCOMPARE(t().itemValue(QStringLiteral("last_probe_at"), QStringLiteral("o1")).toDateTime(), t().now());
        // Leased items are not free; what comes next is the lease expiry, not the paused item.
        QCOMPARE(waitTask(repo().earliestNextLiveProbeAt()), std::optional(t().now().addSecs(60)));
        // After 61 seconds "later" is one second overdue. The earliest time is reported as stored,
        // so it may lie in the past and is not raised to now.
        t().clock->advance(61s);
        QCOMPARE(waitTask(repo().earliestNextLiveProbeAt()), std::optional(t().now().addSecs(-1)));
        // Without a probe time "later" drops out, and the lease expiry is what remains: 120 - 61 =
        // 59 seconds ahead.
        t().sql(QStringLiteral("UPDATE playlist_execution_items SET next_probe_at = NULL WHERE video_id = 'later'"));
        QCOMPARE(waitTask(repo().earliestNextLiveProbeAt()), std::optional(t().now().addSecs(59)));
        // An expired lease can be taken although its owner is still recorded.
        t().clock->advance(60s);
        // Now 121 seconds after the first claims, one second past their expiry. The usual order
        // applies again, so o1 is first, this time for app-y.
        const auto again = waitTask(repo().claimDueLiveProbe(t().now(), QStringLiteral("b"), QStringLiteral("app-y")));
        QVERIFY(again);
        QCOMPARE(again->mediaId, QStringLiteral("o1"));
    }

    // Follows one item through the answers a stream gives over time: an error, a start time, the
    // same start, no start, and live. Each step moves the clock to the next probe, so the steps
    // depend on one another and cannot be reordered.
    void probesFollowTheStream()
    {
        t().addSession(QStringLiteral("e1"));
        // No answer is scripted for s1 yet, so the first probe ends in the network error.
        watchItem(QStringLiteral("e1"), QStringLiteral("s1"), 0, 0);
        t().addItem(QStringLiteral("e1"), QStringLiteral("done"), 1, QStringLiteral("completed"));

        // A failure counts one more failure and waits a minute.
        QCOMPARE(process(), (SourceLiveWatchProcessResult{ProcessOutcome::scheduled, QStringLiteral("e1")}));
        QCOMPARE(t().item(QStringLiteral("consecutive_probe_failures"), QStringLiteral("s1")), QStringLiteral("1"));
        QCOMPARE(t().item(QStringLiteral("live_status"), QStringLiteral("s1")), QStringLiteral("transient_failure"));
        QCOMPARE(t().itemValue(QStringLiteral("next_probe_at"), QStringLiteral("s1")).toDateTime(), t().now().addSecs(60));
        // Completion clears both the lease and the runtime owner, so the next probe does not have
        // to wait for a lease to run out.
        QVERIFY(t().itemValue(QStringLiteral("probe_lease_owner_id"), QStringLiteral("s1")).isNull());
        QVERIFY(t().itemValue(QStringLiteral("runtime_owner_id"), QStringLiteral("s1")).isNull());
        // The next probe is 60 seconds away, so this call finds nothing due and does not ask the
        // probe.
        QCOMPARE(process().outcome, ProcessOutcome::noWork);

        // A new start resets both counters and is stored.
        t().clock->advance(60s);
        const QDateTime start = t().now().addSecs(3 * 3600);
        stream(QStringLiteral("s1"), "is_upcoming", start);
        QCOMPARE(process().outcome, ProcessOutcome::scheduled);
        QCOMPARE(t().item(QStringLiteral("consecutive_probe_failures"), QStringLiteral("s1")), QStringLiteral("0"));
        QCOMPARE(t().item(QStringLiteral("consecutive_unchanged_probe_count"), QStringLiteral("s1")), QStringLiteral("0"));
        QCOMPARE(t().itemValue(QStringLiteral("scheduled_start_at"), QStringLiteral("s1")).toDateTime(), start);
        // With the start three hours away the next look is after one hour, not at the start
        // itself, so a stream that moves or begins early is noticed.
        QCOMPARE(t().itemValue(QStringLiteral("next_probe_at"), QStringLiteral("s1")).toDateTime(), t().now().addSecs(3600));

        // The same start again, then none: both unchanged, and the stored start stays.
        t().clock->advance(3600s);
        // The clock stands exactly on next_probe_at, which counts as due.
        QCOMPARE(process().outcome, ProcessOutcome::scheduled);
        QCOMPARE(t().item(QStringLiteral("consecutive_unchanged_probe_count"), QStringLiteral("s1")), QStringLiteral("1"));
        t().clock->advance(3600s);
        stream(QStringLiteral("s1"), "is_upcoming");
        QCOMPARE(process().outcome, ProcessOutcome::scheduled);
        QCOMPARE(t().item(QStringLiteral("consecutive_unchanged_probe_count"), QStringLiteral("s1")), QStringLiteral("2"));
        QCOMPARE(t().itemValue(QStringLiteral("scheduled_start_at"), QStringLiteral("s1")).toDateTime(), start);

        // Live: the item leaves the watch and the execution goes to the download side.
        t().clock->advance(900s);
        // Only 900 seconds have passed since the last probe, with the start an hour away. The wait
        // has thus become shorter than the earlier hour, or the step below would answer noWork.
        stream(QStringLiteral("s1"), "is_live");
        QCOMPARE(process(), (SourceLiveWatchProcessResult{ProcessOutcome::admitted, QStringLiteral("e1")}));
        QCOMPARE(m_admitted, QStringList{"e1"});
        // The switch of trigger_kind is what takes the item out of the watch. Its state stays
        // skeleton, so it still has all of its preparation ahead.
        QCOMPARE(t().item(QStringLiteral("trigger_kind"), QStringLiteral("s1")), QStringLiteral("immediate"));
        QCOMPARE(t().item(QStringLiteral("state"), QStringLiteral("s1")), QStringLiteral("skeleton"));
        QCOMPARE(t().item(QStringLiteral("live_status"), QStringLiteral("s1")), QStringLiteral("is_live"));
        // Cleared on admission; otherwise the item would still be reported as the next probe
        // below.
        QVERIFY(t().itemValue(QStringLiteral("next_probe_at"), QStringLiteral("s1")).isNull());
        QCOMPARE(t().session(QStringLiteral("state")), QStringLiteral("active"));
        QCOMPARE(waitTask(repo().earliestNextLiveProbeAt()), std::nullopt);
        // One failure, three upcoming answers and one live answer. The noWork call in between adds
        // nothing.
        QCOMPARE(m_probed.size(), 5);
    }

    // An ended stream whose recording is not ready gets a fixed window of 86400 seconds from the
    // first such answer. Once that has passed the item is missed, and being the only one it fails
    // its execution too.
    void anEndedStreamIsWaitedForThenMissed()
    {
        t().addSession(QStringLiteral("e1"));
        watchItem(QStringLiteral("e1"), QStringLiteral("s1"), 0, 0);
        stream(QStringLiteral("s1"), "post_live");
        QCOMPARE(process().outcome, ProcessOutcome::scheduled);
        const QDateTime deadline = t().now().addSecs(86400);
        QCOMPARE(t().itemValue(QStringLiteral("archive_deadline_at"), QStringLiteral("s1")).toDateTime(), deadline);
        // A second post_live answer, five minutes later, must not move the deadline; a sliding one
        // would never be reached while the answer stays the same.
        t().clock->advance(300s);
        QCOMPARE(process().outcome, ProcessOutcome::scheduled);
        QCOMPARE(t().itemValue(QStringLiteral("archive_deadline_at"), QStringLiteral("s1")).toDateTime(), deadline);
        // Jumps over the probes in between by setting the next one to the deadline. There is one
        // item in the table, so the statement needs no condition.
        t().sql(QStringLiteral("UPDATE playlist_execution_items SET next_probe_at = ?"), {deadline});
        // Exactly at the deadline, not after it: the window is already over at that instant.
        t().clock->set(fromDateTime(deadline));
        QCOMPARE(process(), (SourceLiveWatchProcessResult{ProcessOutcome::terminal, QStringLiteral("e1")}));
        QCOMPARE(t().item(QStringLiteral("state"), QStringLiteral("s1")), QStringLiteral("missed"));
        QCOMPARE(t().item(QStringLiteral("error_message"), QStringLiteral("s1")), QStringLiteral("archive_window_expired"));
        QCOMPARE(t().session(QStringLiteral("state")), QStringLiteral("failed"));
        QCOMPARE(t().session(QStringLiteral("error_summary")), QStringLiteral("archive_window_expired"));
        QCOMPARE(t().sessionValue(QStringLiteral("terminal_at")).toDateTime(), deadline);
    }

    // With the canonical id null the probe must still ask for the item's video id. Only "s1" has
    // an answer here, so asking for anything else would fail and give scheduled instead of
    // admitted. It also shows that was_live is admitted without another wait.
    void anItemWithoutACanonicalIdStillCompletes()
    {
        t().addSession(QStringLiteral("e1"));
        watchItem(QStringLiteral("e1"), QStringLiteral("s1"), 0, 0, {{QStringLiteral("canonical_media_id"), SqlValue()}});
        stream(QStringLiteral("s1"), "was_live");
        QCOMPARE(process().outcome, ProcessOutcome::admitted);
        QCOMPARE(t().item(QStringLiteral("trigger_kind"), QStringLiteral("s1")), QStringLiteral("immediate"));
    }

    // The first two rows change the execution and the last two change who holds the claim. Either
    // kind must make the completion stale.
    void aCompletionAfterTheExecutionChangedIsStale_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("cancelled") << "UPDATE playlist_execution_sessions SET control_intent = 'cancel'";
        QTest::newRow("finished") << "UPDATE playlist_execution_sessions SET state = 'completed'";
        QTest::newRow("lease taken over") << "UPDATE playlist_execution_items SET probe_lease_owner_id = 'app-other'";
        QTest::newRow("newer attempt") << "UPDATE playlist_execution_items SET runtime_attempt_id = 'attempt-9'";
    }
    // Claims, changes the row behind the claim's back, and then completes. The completion must
    // return false and write nothing, so the result of an outdated probe cannot overwrite newer
    // state.
    void aCompletionAfterTheExecutionChangedIsStale()
    {
        QFETCH(QString, change);
        t().addSession(QStringLiteral("e1"));
        watchItem(QStringLiteral("e1"), QStringLiteral("s1"), 0, 0);
        const auto claim = waitTask(repo().claimDueLiveProbe(t().now(), QStringLiteral("attempt-1"), QStringLiteral("app-test")));
        QVERIFY(claim);
        t().sql(change);
        // Admission with a live observation would alter both columns checked below, so a partial
        // write would show.
        QVERIFY(!waitTask(repo().completeLiveProbe(*claim, LiveWatchDecision::admit(), t().now(),
                                                   LiveProbeObservation::of(LiveProbeObservationKind::isLive))));
        QCOMPARE(t().item(QStringLiteral("trigger_kind"), QStringLiteral("s1")), QStringLiteral("liveWatch"));
        QCOMPARE(t().item(QStringLiteral("live_status"), QStringLiteral("s1")), QStringLiteral("is_upcoming"));
    }

    // Pausing differs from cancelling: a probe already under way may still store its result, but
    // no new one is claimed until the execution runs again.
    void aPausedExecutionIsLeftWhileARunningProbeCompletes()
    {
        t().addSession(QStringLiteral("e1"));
        watchItem(QStringLiteral("e1"), QStringLiteral("s1"), 0, 0);
        const auto claim = waitTask(repo().claimDueLiveProbe(t().now(), QStringLiteral("attempt-1"), QStringLiteral("app-test")));
        QVERIFY(claim);
        waitTask(repo().setControlIntent(QStringLiteral("e1"), SourceExecutionControlIntent::pause));
        // The next probe is set to now, so the item is due at once and only the pause can explain
        // the noWork that follows.
        QVERIFY(waitTask(repo().completeLiveProbe(*claim, LiveWatchDecision::probeAt(t().now()), t().now(),
                                                  LiveProbeObservation::of(LiveProbeObservationKind::notLive))));
        QCOMPARE(process().outcome, ProcessOutcome::noWork);
        QCOMPARE(waitTask(repo().earliestNextLiveProbeAt()), std::nullopt);
    }

    void aClosedGateOrBusyPermitsHoldTheProbe()
    {
        t().addSession(QStringLiteral("e1"));
        watchItem(QStringLiteral("e1"), QStringLiteral("s1"), 0, 0);
        // While this lease is held the gate gives out no work, so the step must end before the
        // probe is asked.
        AdmissionLease quit = m_gate->tryAcquireQuit();
        QCOMPARE(process().outcome, ProcessOutcome::noWork);
        QVERIFY(m_probed.isEmpty());
        quit.reset();
        QCOMPARE(m_gate->workLeaseCount(), 0);
        // The same item is taken now, so the refused step did not leave it leased. No answer is
        // scripted, hence a failed probe and scheduled.
        QCOMPARE(process().outcome, ProcessOutcome::scheduled);
        QCOMPARE(m_gate->workLeaseCount(), 0);
    }

    void theLiveWorkRevisionWakesOnChanges()
    {
        QList<qint64> revisions;
        // The handle is kept for the whole test, and the list it writes to is declared first and
        // so outlives it. The first value, 0, arrives without any change being made.
        const auto watch = repo().watchLiveWorkRevision([&revisions](const qint64& count) { revisions << count; });
        QTRY_COMPARE(revisions, QList<qint64>{0});
        t().addSession(QStringLiteral("e1"));
        watchItem(QStringLiteral("e1"), QStringLiteral("s1"), 0, 0);
        // Compares the last value only, since storing the execution and its item may be reported
        // in more than one notification.
        QTRY_COMPARE(revisions.last(), 1);
        stream(QStringLiteral("s1"), "is_live");
        QCOMPARE(process().outcome, ProcessOutcome::admitted);
        QTRY_COMPARE(revisions.last(), 0);
    }

    // The start goes into the execution's notification JSON under a fingerprint made from the
    // canonical media id. While a pending entry with that fingerprint is there, a second call
    // returns false, so the start is not announced twice.
    void aLiveStartIsRecordedOncePerStream()
    {
        t().addSession(QStringLiteral("e1"));
        const qint64 download = t().addDownload(QStringLiteral("downloading"), 10);
        t().addItem(QStringLiteral("e1"), QStringLiteral("s1"), 0, QStringLiteral("downloading"),
                    {{QStringLiteral("download_id"), download}, {QStringLiteral("live_status"), QStringLiteral("was_live")},
                     {QStringLiteral("canonical_media_id"), QStringLiteral("media-1")}});
        // A local time with 40 milliseconds, so the checks can tell whether the JSON is written in
        // UTC with its milliseconds kept.
        const QDateTime started = QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30, 40), Qt::UTC).toLocalTime();
        // An id that no item refers to: nothing is recorded and the answer is false.
        QVERIFY(!waitTask(repo().markLiveDownloadStarted(download + 1, started)));
        QVERIFY(waitTask(repo().markLiveDownloadStarted(download, started)));
        QCOMPARE(t().session(QStringLiteral("notification_state_json")),
                 QStringLiteral("{\"liveStarted\":{\"fingerprint\":\"v1:liveStarted:media-1\",\"delivery\":\"pending\","
                                "\"startedAt\":\"2026-03-01T10:20:30.040Z\"},\"liveStartedPending\":true,"
                                "\"delivery\":\"pending\"}"));
        // Unlike the JSON, updated_at holds whole seconds, so 30.040 is read back as 30.
        QCOMPARE(t().sessionValue(QStringLiteral("updated_at")).toDateTime(), started.addMSecs(-40));
        QVERIFY(!waitTask(repo().markLiveDownloadStarted(download, started)));

        // A superseded entry is replaced; a kept top-level delivery stays.
        t().sql(QStringLiteral("UPDATE playlist_execution_sessions SET notification_state_json ="
                               " '{\"delivery\":\"delivered\",\"liveStarted\":{\"fingerprint\":\"v1:liveStarted:media-1\","
                               "\"delivery\":\"superseded\"}}'"));
        QVERIFY(waitTask(repo().markLiveDownloadStarted(download, started)));
        QCOMPARE(t().session(QStringLiteral("notification_state_json")),
                 QStringLiteral("{\"delivery\":\"delivered\",\"liveStarted\":{\"fingerprint\":\"v1:liveStarted:media-1\","
                                "\"delivery\":\"pending\",\"startedAt\":\"2026-03-01T10:20:30.040Z\"},"
                                "\"liveStartedPending\":true}"));

        // A stream that was live is never sent back by a deferral.
        QVERIFY(!waitTask(repo().requeueLiveStartupDeferred(download, t().now())));
        t().sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'completed'"));
        QVERIFY(!waitTask(repo().markLiveDownloadStarted(download, started)));
    }

    // A terminal or cancelled execution refuses the return. Otherwise a running execution becomes
    // active again, while a paused one keeps the state it had, so the return does not undo the
    // pause.
    void aLateStreamGoesBackToTheWatch_data()
    {
        QTest::addColumn<QString>("intent");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("requeued");
        QTest::addColumn<QString>("stateAfter");
        QTest::newRow("running") << "run" << "completed_with_errors" << false << "completed_with_errors";
        QTest::newRow("running, active") << "run" << "queueing" << true << "active";
        QTest::newRow("paused") << "pause" << "queueing" << true << "queueing";
        QTest::newRow("cancelled") << "cancel" << "active" << false << "active";
    }
    void aLateStreamGoesBackToTheWatch()
    {
        QFETCH(QString, intent);
        QFETCH(QString, state);
        QFETCH(bool, requeued);
        QFETCH(QString, stateAfter);
        // The notification and the terminal time are filled in beforehand, so that the checks at
        // the end can see them being cleared.
        t().addSession(QStringLiteral("e1"), state,
                       {{QStringLiteral("control_intent"), intent},
                        {QStringLiteral("notification_state_json"), QStringLiteral("{\"liveStartedPending\":true}")},
                        {QStringLiteral("terminal_at"), t().now()}});
        const qint64 download = t().addDownload(QStringLiteral("downloading"), 4096, QStringLiteral("unknown:x"));
        t().addItem(QStringLiteral("e1"), QStringLiteral("s1"), 0, QStringLiteral("downloading"),
                    {{QStringLiteral("download_id"), download}, {QStringLiteral("live_status"), QStringLiteral("is_live")},
                     {QStringLiteral("trigger_kind"), QStringLiteral("immediate")},
                     {QStringLiteral("error_message"), QStringLiteral("old")},
                     {QStringLiteral("runtime_owner_id"), QStringLiteral("playlist-1")}});
        QCOMPARE(waitTask(repo().requeueLiveStartupDeferred(download, t().now())), requeued);
        QCOMPARE(t().session(QStringLiteral("state")), stateAfter);
        // A refusal must leave both the item and its download row as they were; changing just one
        // would separate them.
        if (!requeued) {
            QCOMPARE(t().item(QStringLiteral("state"), QStringLiteral("s1")), QStringLiteral("downloading"));
            QCOMPARE(t().scalar(QStringLiteral("SELECT status FROM downloads")).toText(), QStringLiteral("downloading"));
            return;
        }
        QCOMPARE(t().item(QStringLiteral("state"), QStringLiteral("s1")), QStringLiteral("skeleton"));
        QCOMPARE(t().item(QStringLiteral("trigger_kind"), QStringLiteral("s1")), QStringLiteral("liveWatch"));
        QCOMPARE(t().item(QStringLiteral("archive_fallback_state"), QStringLiteral("s1")), QStringLiteral("startup_grace_retry"));
        // The item keeps its link to the download, so the existing row is reused instead of a
        // second one being made.
        QCOMPARE(t().item(QStringLiteral("download_id"), QStringLiteral("s1")), QString::number(download));
        // The policy is asked with the same video id and time as the repository, so the expected
        // moment can be computed here and must not depend on chance.
        QCOMPARE(t().itemValue(QStringLiteral("next_probe_at"), QStringLiteral("s1")).toDateTime(),
                 LiveWatchCadencePolicy::startupGraceRetryAt(QStringLiteral("s1"), t().now()));
        QVERIFY(t().itemValue(QStringLiteral("error_message"), QStringLiteral("s1")).isNull());
        QVERIFY(t().itemValue(QStringLiteral("runtime_owner_id"), QStringLiteral("s1")).isNull());
        // Joining with || gives null as soon as one part is null, so this also checks that the
        // counters are set to zero and not emptied.
        QCOMPARE(t().scalar(QStringLiteral("SELECT status || ':' || downloaded_bytes || ':' || speed FROM downloads")).toText(),
                 QStringLiteral("paused:0:0"));
        QVERIFY(t().scalar(QStringLiteral("SELECT temp_dir_path FROM downloads")).isNull());
        QVERIFY(t().scalar(QStringLiteral("SELECT error_message FROM downloads")).isNull());
        QVERIFY(t().sessionValue(QStringLiteral("notification_state_json")).isNull());
        QVERIFY(t().sessionValue(QStringLiteral("terminal_at")).isNull());
        // With the outbox empty, the next start is recorded afresh.
        t().sql(QStringLiteral("UPDATE playlist_execution_items SET state = 'downloading'"));
        QVERIFY(waitTask(repo().markLiveDownloadStarted(download, t().now())));
    }
};

KORVEL_TEST_CLASS(SourceLiveWatchTest);
#include "tst_source_live_watch.moc"
