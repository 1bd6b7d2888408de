/*
 * Drives the retry runner together with a real queue runner, over a fake table and a fake
 * launcher. The rig wires both to the same store, admissions, pending recoveries and host, so a
 * step taken through one is seen by the other. Time moves by advance() alone, which lets backoffs
 * of minutes be checked to the second without waiting. A test starts from rows that failed on a
 * timeout, asks for a retry or schedules one, and then reads what the launcher and the host
 * recorded.
 */
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_runtime/data/download_store/vault_routing_gate.h"
#include "features/download_runtime/data/orchestration_control/download_queue_runner.h"
#include "features/download_runtime/data/orchestration_control/recovery_admission.h"
#include "features/download_runtime/data/orchestration_control/retry_dispatch.h"
#include "features/download_runtime/domain/runtime/download_queue_settings.h"
#include "features/download_runtime/domain/runtime/retry_admissions.h"
#include "features/downloads/presentation/link_refresher.h"
#include "features/downloads/presentation/retry_runner.h"
#include "notifier_fixture.h"
#include "support/fixed_random.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// The view both runners work for: it lists the fake table and records what
// it is told.
class RecordingHost final : public DownloadQueueView, public RetryRunner::Host {
public:
    explicit RecordingHost(std::shared_ptr<FakeQueueStore> store)
        : m_store(std::move(store)) {}
    QList<UserText> errors;
    QList<qint64> gaveUp;

    // The store's rows as records, made again only when the store holds a new list.
    const DownloadRecords& downloads() const override {
        // m_seen is an implicitly shared copy, not just a marker. While it holds the data block, a
        // write to the store's list has to detach into a new block, and the comparison then fails
        // and the records are rebuilt. Keeping only a size or a pointer would miss a change made
        // in place.
        if (!m_seen.isSharedWith(m_store->rows)) {
            m_seen = m_store->rows;
            m_records = m_seen;
        }
        // The reference stays valid, but the contents behind it are replaced by the first call
        // after the store has changed.
        return m_records;
    }
    // Both interfaces answer from the same cached list, so the queue and the retry runner cannot
    // disagree about the rows.
    const DownloadRecords& rows() const override { return downloads(); }
    void showError(UserText text) override { errors << text; }
    void recoveryFailed(qint64 id) override { gaveUp << id; }

private:
    std::shared_ptr<FakeQueueStore> m_store;
    mutable QList<DownloadEntity> m_seen;
    mutable DownloadRecords m_records;
};

// The retry runner over the fake table with the queue it starts through, on
// virtual time, without a vault or a Wi-Fi rule; no circuit opens.
struct RunnersRig : QueueTable {
    // Members are initialised in the order they are declared, and the later ones are built from
    // the earlier ones, so this order must be kept. The store, launcher, timers and clock come
    // from the base, which is ready before any of them.
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>(store);
    std::shared_ptr<RetryAdmissions> admissions = std::make_shared<RetryAdmissions>();
    std::shared_ptr<VaultRoutingGate> gate = std::make_shared<VaultRoutingGate>(nullptr, RuntimeLog{});
    LinkRefresher links{std::make_shared<FakeFreshLinkSource>(), store, {}};
    std::shared_ptr<DownloadQueueRunner> queue = std::make_shared<DownloadQueueRunner>(
        DownloadQueueRunner::Deps{std::make_shared<FixtureQueueSettings>(settings), gate, host, admissions, store,
                                  launcher, slots, nullptr, nullptr, nullptr, timers, {}});
    std::shared_ptr<PendingRecoveries> pending = std::make_shared<PendingRecoveries>(timers);
    std::shared_ptr<RecoveryAdmission> admission = std::make_shared<RecoveryAdmission>(RecoveryAdmission::Deps{
        queue, pending, store, slots, std::make_shared<FixtureQueueSettings>(settings), host,
        [](LogLevel, const QString&) {}});
    // A fixed random source makes the spread added to a backoff the same on each run, so the tests
    // can name the exact second of a launch.
    std::shared_ptr<RetryDispatch> dispatch = std::make_shared<RetryDispatch>(
        RetryDispatch::Deps{queue, admissions, pending, admission, store, launcher, gate, nullptr, host,
                            timers, std::make_shared<FixedRandom>(), [](LogLevel, const QString&) {}});
    std::shared_ptr<CircuitBreakerService> breaker =
        std::make_shared<CircuitBreakerService>(std::make_shared<ManualMonotonicClock>(clock));
    // Declared last and therefore destroyed first, while links and the host it was given still
    // exist.
    RetryRunner retries{RetryRunner::Deps{queue, pending, dispatch, admission, breaker,
                                          std::make_shared<FixtureQueueSettings>(settings), clock,
                                          [](LogLevel, const QString&) {}},
                        links, *host};

    explicit RunnersRig(QList<DownloadEntity> rows)
        : QueueTable(std::move(rows)) {}
};

// retryCount sets the length of the backoff: in the tests below 1 gives one minute and 2 gives two
// minutes, before the spread.
DownloadEntity failedOnTimeout(qint64 id, int retryCount = 0) {
    DownloadEntity row = makeRow(id, DownloadStatus::failed);
    row.retryCount = retryCount;
    row.errorMessage = storedFailure(DownloadErrorCode::networkTimeout);
    return row;
}

} // namespace

class RetryRunnerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A parked replay of the queue waits while a retry of its row is admitted.
    void aRetryBeingAdmittedHoldsTheQueuesParkedReplay() {
        RunnersRig rig({failedOnTimeout(1)});
        int replays = 0;
        rig.queue->park(1, DownloadStatus::failed, [&replays]() -> QCoro::Task<bool> {
            ++replays;
            co_return true;
        });
        // Marks row 1 as being admitted on the shared admissions directly, without starting a
        // retry; the runner reports the same state on the next line.
        QVERIFY(rig.admissions->begin(1));
        QVERIFY(rig.retries.admitting(1));
        waitTask(rig.queue->process());
        // The replay is held back, not dropped: it has not run, yet it is still parked for a later
        // pass.
        QCOMPARE(replays, 0);
        QVERIFY(rig.queue->isParked(1));
        rig.admissions->end(1);
        waitTask(rig.queue->process());
        QCOMPARE(replays, 1);
    }

    void recipeFallbackCodes_data() {
        QTest::addColumn<bool>("fromBrowser");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("fallback");
        // Enum values travel through the table as int and are cast back in the test, so the
        // columns need no registered type.
        QTest::newRow("browser, access denied") << true << int(DownloadErrorCode::accessDenied) << true;
        QTest::newRow("browser, sign-in") << true << int(DownloadErrorCode::loginRequired) << true;
        QTest::newRow("browser, age") << true << int(DownloadErrorCode::ageRestricted) << true;
        // Coming from the browser is not enough; a network failure has nothing to do with access
        // and gives no fallback.
        QTest::newRow("browser, network") << true << int(DownloadErrorCode::networkTimeout) << false;
        // The same code as in the first row, but without a browser intent, so there is no
        // fallback.
        QTest::newRow("pasted, access denied") << false << int(DownloadErrorCode::accessDenied) << false;
    }
    void recipeFallbackCodes() {
        QFETCH(bool, fromBrowser);
        QFETCH(int, code);
        QFETCH(bool, fallback);
        const std::optional<QString> intent = fromBrowser ? std::optional<QString>("intent-1") : std::nullopt;
        QCOMPARE(shouldFallbackBrowserRecipeAfterFailure(intent, DownloadErrorCode(code)), fallback);
        // The platform name is compared without its outer spaces and without regard to case, so
        // the answer here depends on the intent alone.
        QCOMPARE(RetryRunner::isStrictBrowserYouTubeDownload(intent, QStringLiteral(" YouTube ")), fromBrowser);
        QVERIFY(!RetryRunner::isStrictBrowserYouTubeDownload(intent, QStringLiteral("vimeo")));
    }

    void aUserRetryLaunchesAtOnceAndNotesTheRowOnce() {
        RunnersRig rig({failedOnTimeout(1, 3)});
        // The call launches without any advance of the clock, even though the row has already been
        // retried three times. The second argument arrives at the launcher as
        // restartFromBeginning.
        QVERIFY(waitTask(rig.retries.userRetry(1, true)));
        QCOMPARE(rig.launcher->retried, QList<qint64>{1});
        QVERIFY(rig.launcher->retryLaunches.first().manual);
        QVERIFY(rig.launcher->retryLaunches.first().restartFromBeginning);
        const std::optional<RetryNote> note = rig.retries.takeSource(1);
        QVERIFY(note);
        QCOMPARE(retrySourceTelemetryName(note->source), retrySourceTelemetryName(RetrySource::row));
        // Taking the note removes it, so one retry cannot be attributed twice.
        QVERIFY(!rig.retries.takeSource(1));
    }

    void aScheduledRetryWaitsOutItsBackoffAndAFailureGivesUp() {
        RunnersRig rig({failedOnTimeout(1, 1)});
        // The launcher still lists a refused attempt in retried, so that list counts attempts and
        // not successes.
        rig.launcher->failure = [](const DownloadEntity&) {
            return std::make_exception_ptr(AppException::download(QStringLiteral("refused")));
        };
        rig.retries.scheduleAutomaticRetry(rig.store->rows.first(), std::nullopt);
        QVERIFY(rig.retries.hasPendingAutomaticFailureRecovery(1));
        // The scheduler's minute for one retry spent, then a spread of two seconds.
        rig.advance(60s);
        QVERIFY(rig.launcher->retried.isEmpty());
        rig.advance(2s);
        QCOMPARE(rig.launcher->retried, QList<qint64>{1});
        QVERIFY(!rig.launcher->retryLaunches.first().manual);
        // The launch at 62 seconds was refused, and the host is told once that the recovery is
        // over. The checks after it make sure no pending entry and no source note is left behind.
        QCOMPARE(rig.host->gaveUp, QList<qint64>{1});
        QVERIFY(!rig.retries.hasPendingAutomaticFailureRecovery(1));
        QVERIFY(!rig.retries.holdsSources());
    }

    void aNewerRequestDuringTheBackoffDropsTheRetry() {
        RunnersRig rig({failedOnTimeout(1, 2)});
        rig.retries.scheduleAutomaticRetry(rig.store->rows.first(), std::nullopt);
        // Due after two minutes, the retry waits out a spread of four seconds.
        rig.advance(120s);
        QVERIFY(rig.retries.hasPendingAutomaticFailureRecovery(1));
        // The clock stands at 120 seconds and the launch is due at 124, so this falls inside the
        // spread. The ten seconds that follow pass the due time and would show a launch that was
        // not cancelled.
        rig.retries.invalidateRecovery(1);
        rig.advance(10s);
        QVERIFY(rig.launcher->retried.isEmpty());
        // A dropped retry is reported like a failed one, so the host does not go on waiting for
        // the row.
        QCOMPARE(rig.host->gaveUp, QList<qint64>{1});
    }

    // Row 1 has a retry waiting when stop() is called and row 2 has none. This covers both ways
    // in: the waiting retry must not fire later, and a new request by the user must be turned down
    // with false.
    void nothingRunsAfterStop() {
        RunnersRig rig({failedOnTimeout(1), failedOnTimeout(2)});
        rig.retries.scheduleAutomaticRetry(rig.store->rows.first(), std::nullopt);
        rig.retries.stop();
        rig.advance(120s);
        QVERIFY(!waitTask(rig.retries.userRetry(2, false)));
        QVERIFY(rig.launcher->retried.isEmpty());
        QVERIFY(!rig.retries.hasPendingAutomaticFailureRecovery(1));
    }
};

KORVEL_TEST_CLASS(RetryRunnerTest);
#include "tst_retry_runner.moc"
