/*
 * Runs direct downloads as jobs of the engine's daemon, with a real engine and a local HTTP
 * server, and checks how row and job stay in step. Most cases build a DaemonRoute, add a row to
 * its store and start it through the route, which links the row to a job id. From then on the
 * row's status follows the snapshots a test passes to reconcileProjection, while jobIn reads the
 * job's own state. The server's /held.bin stops halfway until the last case is over, so that
 * cancel, pause, resume and delete meet a job that cannot finish first.
 */
#include "support/direct_connection.h"
#include "../../../downloads/domain/enum_compare.h"
#include "bridge/engine_lib_api.h"
#include "control_fixture.h"
#include "features/download_runtime/data/download_store/daemon_ownership_rules.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/native_daemon_ownership_service.h"
#include "features/download_runtime/data/orchestration_control/daemon_direct_start.h"
#include "features/download_runtime/data/orchestration_control/native_direct_download_route.h"
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"
#include "real_engine.h"
#include "support/fixed_random.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/test_latch.h"
#include "support/test_registry.h"

#include <QTest>
#include <QUuid>
#include <httplib.h>

Q_DECLARE_METATYPE(korvel::DownloadEntity)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace korvel;
using namespace korvel::test;

namespace {

// The direct route with the daemon's ownership service, as the switch turned
// on makes it, over the engine's daemon.
struct DaemonRoute {
    // Must stay the first member: the ownership service below is built from f.data, and members
    // are built in the order they are declared and destroyed in reverse.
    ControlFixture f;
    // No case moves this clock, so settled() and jobIn() read the daemon themselves instead of
    // waiting for one of the service's timers to come due.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<DownloadNativeDataSource> native =
        std::make_shared<DownloadNativeDataSource>(realEngineSource());
    std::shared_ptr<NativeDaemonOwnershipService> daemon = std::make_shared<NativeDaemonOwnershipService>(
        f.data, native, std::make_shared<ManualTimerSource>(clock), clock);
    std::shared_ptr<NativeDirectDownloadRoute> route;

    // With the switch off the route gets no daemon at all, yet the service member still exists, so
    // the destructor can dispose it either way. The choice has to be made before the route is
    // built from deps.
    explicit DaemonRoute(bool switchedOn = true) {
        NativeDirectDownloadDeps deps;
        deps.repository = f.repository;
        deps.native = native;
        deps.proxy = std::make_shared<DirectConnection>();
        deps.timers = std::make_shared<QtTimerSource>();
        deps.progressWrites = std::make_shared<ProgressWriteThrottle>(clock, deps.timers);
        if (switchedOn)
            deps.daemon = daemon;
        route = std::make_shared<NativeDirectDownloadRoute>(deps);
    }
    // The destructor's body runs before any member is destroyed, so the service has finished
    // disposing while its store and engine source are still there.
    ~DaemonRoute() { waitTask(daemon->dispose()); }

    // Every row is named daemon.bin whatever its URL, so a job on /held.bin would publish under
    // that name too. A failed insert throws here instead of handing a bad id to the case.
    qint64 add(const QString& url) {
        NewDownload row;
        row.url = url;
        row.filename = QStringLiteral("daemon.bin");
        row.savePath = f.saveDir;
        row.platform = QStringLiteral("unknown");
        row.downloadMethod = DownloadMethod::direct;
        return waitTask(f.repository->createDownload(row)).dataOrThrow().id;
    }
    // The row must exist, as the lookup is dereferenced unchecked. After a delete, ask the store
    // directly, as theUsersCommandsReachTheJob does.
    DownloadEntity row(qint64 id) { return DownloadMapper::toDomain(*waitTask(f.data->getDownloadById(id))); }
    // A row without a link gives nullopt rather than a failure, so a case can also assert that no
    // claim was made.
    std::optional<QString> jobOf(qint64 id) {
        const auto link = waitTask(f.data->getDaemonOwnership(id));
        return link ? link->optText(QStringLiteral("engine_job_id")) : std::nullopt;
    }
    // Applies the daemon's snapshots until the row completes.
    DownloadStatus settled(qint64 id) {
        // The result of the wait is dropped on purpose of the return below: after 30 seconds the
        // caller gets the row's real status, and its compare then shows where the row got stuck.
        [[maybe_unused]] const bool done = QTest::qWaitFor(
            [&] {
                waitTask(daemon->reconcileProjection(waitTask(native->readDaemonProjection())));
                return row(id).status == DownloadStatus::completed;
            },
            30000);
        return row(id).status;
    }
};

// The plain row that eligibility() starts from. It is never stored, so it needs no id and its save
// path need not exist.
DownloadEntity directRow(const QString& url) {
    DownloadEntity row;
    row.url = url;
    row.savePath = QStringLiteral("/home/u/Downloads");
    row.downloadMethod = DownloadMethod::direct;
    return row;
}

} // namespace

class DaemonDirectStartTest : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    // Shared by the test and the server's handler threads. Only cleanupTestCase opens it, so no
    // case can see /held.bin complete.
    TestLatch m_release;
    std::string m_held = std::string(256 * 1024, 'h');

    // The daemon's view of the job once `state` holds.
    static NativeDownloadDaemonJob jobIn(DaemonRoute& r, const QString& jobId, const QString& state) {
        // An id the snapshot does not hold yet yields a default job, whose state does not match,
        // so the polling goes on. On a timeout the last job seen is returned, and the caller's
        // compare shows its state.
        NativeDownloadDaemonJob job;
        [[maybe_unused]] const bool reached = QTest::qWaitFor(
            [&] {
                job = waitTask(r.native->readDaemonProjection()).jobs.value(jobId);
                return job.state == state;
            },
            30000);
        return job;
    }

private Q_SLOTS:
    void initTestCase() {
        m_server.server().Get("/daemon.bin", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(64 * 1024, 'd'), "application/octet-stream");
        });
        // Stops at the middle of its body until the test case ends.
        m_server.server().Get("/held.bin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                m_held.size(), "application/octet-stream",
                [this](size_t at, size_t length, httplib::DataSink& sink) {
                    // With 262144 bytes held, a request from the start gets eight pieces of 16384
                    // and then blocks at offset 131072. The wait also ends once the client is
                    // gone; returning false then breaks off the response, so the handler thread is
                    // not kept for a closed connection.
                    if (at >= m_held.size() / 2 && !m_release.waitWhile([&] { return sink.is_writable(); }))
                        return false;
                    // Here length is what remains from this offset, so the smaller of the two
                    // never reads past the end of m_held.
                    return sink.write(m_held.data() + at, std::min<size_t>(length, 16384));
                });
        });
        m_server.start();
    }
    void cleanupTestCase() {
        // Open the latch before stopping: a handler still blocked halfway through /held.bin has to
        // return for the server to shut down.
        m_release.open();
        m_server.stop();
    }

    void eligibility_data() {
        QTest::addColumn<DownloadEntity>("row");
        QTest::addColumn<std::optional<qint64>>("maxSpeed");
        QTest::addColumn<std::optional<QString>>("proxy");
        QTest::addColumn<bool>("eligible");
        // The eligible base. Each refused row below differs from it in one respect, so a failure
        // points at one rule; row is set back to plain before each change.
        const DownloadEntity plain = directRow(QStringLiteral("https://cdn.example/a.bin"));
        const std::optional<qint64> noLimit;
        const std::optional<QString> noProxy;
        QTest::newRow("plain https") << plain << noLimit << noProxy << true;
        // A limit of 0 and a proxy of spaces count as not set, whereas the next row shows that a
        // limit of 1 already rules the daemon out.
        QTest::newRow("zero limit, blank proxy")
            << plain << std::optional<qint64>(0) << std::optional<QString>("  ") << true;
        QTest::newRow("speed limit") << plain << std::optional<qint64>(1) << noProxy << false;
        QTest::newRow("proxy") << plain << noLimit << std::optional<QString>("http://127.0.0.1:3128")
                               << false;
        auto row = plain;
        row.tempDirPath = QStringLiteral("/home/u/Downloads/.korvel_direct_1");
        QTest::newRow("workspace exists") << row << noLimit << noProxy << false;
        row = plain;
        // An optional that holds an empty path is treated like no path: only a non-empty workspace
        // keeps a row from the daemon.
        row.tempDirPath = QString();
        QTest::newRow("empty workspace path") << row << noLimit << noProxy << true;
        row = plain;
        row.savePath = QStringLiteral("/home/u/.korvel/vault/inbox");
        QTest::newRow("vault inbox") << row << noLimit << noProxy << false;
        row = plain;
        row.downloadMethod = DownloadMethod::directPostOnce;
        QTest::newRow("one-shot post") << row << noLimit << noProxy << false;
        row = plain;
        row.browserIntentId = QStringLiteral("intent-1");
        QTest::newRow("browser intent") << row << noLimit << noProxy << false;
        row = plain;
        row.sectionStartMs = 1000;
        QTest::newRow("section") << row << noLimit << noProxy << false;
        // From here on the URL alone decides: credentials, a fragment, a scheme other than
        // http(s), and an https URL with no host after the colon are each refused.
        QTest::newRow("user info") << directRow("https://me:pw@cdn.example/a.bin") << noLimit << noProxy
                                   << false;
        QTest::newRow("fragment") << directRow("https://cdn.example/a.bin#t=3") << noLimit << noProxy
                                  << false;
        QTest::newRow("ftp") << directRow("ftp://cdn.example/a.bin") << noLimit << noProxy << false;
        QTest::newRow("no authority") << directRow("https:a.bin") << noLimit << noProxy << false;
    }
    void eligibility() {
        QFETCH(DownloadEntity, row);
        QFETCH(std::optional<qint64>, maxSpeed);
        QFETCH(std::optional<QString>, proxy);
        QFETCH(bool, eligible);
        QCOMPARE(canClaimDaemonDirectDownload(row, maxSpeed, proxy), eligible);
    }

    // Switched on, an eligible row runs as a daemon job: the row is bound to
    // it, no native task is polled, and the job's snapshots complete the row.
    void anEligibleRowRunsInTheDaemon() {
        DaemonRoute r;
        const qint64 id = r.add(m_server.baseUrl() + "/daemon.bin");
        QVERIFY(waitTask(r.route->startDownload(id)).isSuccess());
        QVERIFY(r.jobOf(id).has_value());
        // Tells the two ways of starting apart: a row that the native engine had taken would be
        // polled by the route.
        QVERIFY(!r.route->isPolling(id));
        QVERIFY(r.daemon->isProjecting());
        KORVEL_COMPARE_ENUM(r.settled(id), DownloadStatus::completed);
        QCOMPARE(QFileInfo(QDir(r.f.saveDir).filePath("daemon.bin")).size(), qint64(64 * 1024));
        // The row ends without a workspace path of its own. A non-empty one is what makes
        // eligibility() refuse a row.
        QCOMPARE(r.row(id).tempDirPath, std::optional<QString>());
    }

    // A row for which the companion browser left its request stays with the
    // native engine, which can send that request again.
    void aRowWithABrowserRequestStaysOffTheDaemon() {
        DaemonRoute r;
        const qint64 id = r.add(m_server.baseUrl() + "/daemon.bin");
        // Has to be in place before the start, which looks for it. The context is empty, so its
        // presence alone keeps the row off the daemon.
        r.f.browserRequests->kept.insert(id, BrowserDirectRequestContext{});
        QVERIFY(waitTask(r.route->startDownload(id)).isSuccess());
        QVERIFY(!r.jobOf(id).has_value());
        // No snapshot is applied in this wait, unlike in settled(): the native route brings the
        // row to completed by itself.
        QTRY_VERIFY_WITH_TIMEOUT(r.row(id).status == DownloadStatus::completed, 30000);
        QCOMPARE(QFileInfo(QDir(r.f.saveDir).filePath("daemon.bin")).size(), qint64(64 * 1024));
    }

    // A claimed row with a priority other than 0 sends the daemon's priority
    // command (90 for a positive one); a row at 0 sends none. The daemon
    // answers a command id it has applied without checking the revision, so
    // replaying each possible id tells which ones were sent.
    void aClaimedRowCarriesItsPriority_data() {
        QTest::addColumn<int>("priority");
        QTest::addColumn<int>("sent");
        QTest::newRow("raised") << 1 << 1;
        QTest::newRow("default") << 0 << 0;
    }
    void aClaimedRowCarriesItsPriority() {
        QFETCH(int, priority);
        QFETCH(int, sent);
        DaemonRoute r;
        const qint64 id = r.add(m_server.baseUrl() + "/daemon.bin");
        // Stored before the start, because the claim takes the priority from the row.
        waitTask(r.f.data->updatePriority(id, priority));
        const auto started = waitTask(r.route->startDownload(id));
        QVERIFY2(started.isSuccess(), qPrintable(errorText(started.exceptionOrNull())));
        const QString jobId = r.jobOf(id).value_or(QString());
        // The link's latest revision bounds the search: a priority command sent during the claim
        // was made for a revision from 0 up to this one.
        const qint64 seen =
            waitTask(r.f.data->getDaemonOwnership(id))->integer(QStringLiteral("engine_revision"));
        int applied = 0;
        for (qint64 revision = 0; revision <= seen; ++revision) {
            // The id depends on the action, the job and the revision alone, so the same three
            // values give the id the claim would have used.
            const QString command =
                DaemonOwnershipRules::commandId(QStringLiteral("priority-90"), jobId, revision);
            // No job is at revision -1, so an id the daemon has not seen fails and only one it has
            // already applied succeeds. For priority 1 one id in the loop succeeds and applied is
            // 1; for priority 0 all fail and it stays 0.
            applied += failureOf(r.native->setDaemonJobPriority(command, -1, jobId, 90)) ? 0 : 1;
        }
        QCOMPARE(applied, sent);
    }

    // A prepared link whose create was never confirmed: the start sends the
    // create again under the link's own command id and binds the row; switched
    // off, the same start is refused. A bound row with the switch off keeps
    // its daemon and changes nothing.
    void aLinkedRowStartsThroughItsLink() {
        DaemonRoute off(false);
        const qint64 unbound = off.add(m_server.baseUrl() + "/daemon.bin");
        waitTask(off.f.data->prepareDaemonOwnership(
            QStringLiteral("qzd-create-") + QUuid::createUuid().toString(QUuid::WithoutBraces), unbound));
        const auto refused = waitTask(off.route->startDownload(unbound));
        QCOMPARE(failureText(refused), QStringLiteral("The download daemon service is unavailable"));
        // The refusal leaves the row pending, so it can still be started later.
        KORVEL_COMPARE_ENUM(off.row(unbound).status, DownloadStatus::pending);

        const qint64 bound = off.add(m_server.baseUrl() + "/daemon.bin");
        // This link is confirmed by hand with a job the engine never created. The start below can
        // therefore succeed only by leaving the row alone, not by reaching a job.
        waitTask(off.f.data->prepareDaemonOwnership("qzd-create-bound-elsewhere", bound));
        waitTask(off.f.data->confirmDaemonOwnership("qzd-create-bound-elsewhere", "job-elsewhere", 3));
        QVERIFY(waitTask(off.route->startDownload(bound)).isSuccess());
        KORVEL_COMPARE_ENUM(off.row(bound).status, DownloadStatus::pending);

        // A second route is needed because the daemon is handed over when the route is built.
        DaemonRoute on;
        const qint64 id = on.add(m_server.baseUrl() + "/daemon.bin");
        const QString command =
            QStringLiteral("qzd-create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        waitTask(on.f.data->prepareDaemonOwnership(command, id));
        QVERIFY(waitTask(on.route->startDownload(id)).isSuccess());
        QVERIFY(on.jobOf(id).has_value());
        KORVEL_COMPARE_ENUM(on.settled(id), DownloadStatus::completed);
    }

    // A cancel that lands while the daemon creates the job is answered by a
    // daemon cancel once the create is back: the row stays cancelled and the
    // job ends without publishing. The database answers in the order it was
    // asked, so the cancel lands right behind the claim, before the create.
    void aCancelDuringTheCreateCancelsTheJob() {
        DaemonRoute r;
        const qint64 id = r.add(m_server.baseUrl() + "/held.bin");
        const DownloadEntity row = r.row(id);
        // The order of these two calls is the test. A QCoro task runs up to its first suspension
        // when called, so the claim's database request is queued before the cancel's; swapped, the
        // row would be cancelled before it was claimed.
        auto starting = startDaemonClaim(r.f.repository, r.daemon, row);
        auto cancelling = r.f.data->updateDownloadStatus(id, DownloadStatus::cancelled);
        waitTask(std::move(cancelling));
        waitTask(std::move(starting));
        KORVEL_COMPARE_ENUM(r.row(id).status, DownloadStatus::cancelled);
        const QString jobId = r.jobOf(id).value_or(QString());
        // The cancel did not keep the link from being bound. Without a job id here there would be
        // no job to cancel.
        QVERIFY(!jobId.isEmpty());
        QCOMPARE(jobIn(r, jobId, "cancelled").state, QStringLiteral("cancelled"));
        // Applying a snapshot after the job has ended shows that it does not move the cancelled
        // row to another status.
        waitTask(r.daemon->reconcileProjection(waitTask(r.native->readDaemonProjection())));
        KORVEL_COMPARE_ENUM(r.row(id).status, DownloadStatus::cancelled);
        QVERIFY(!QFileInfo::exists(QDir(r.f.saveDir).filePath("daemon.bin")));
    }

    // The user's commands on a row the daemon owns reach its job: pause
    // pauses it, resume queues it again, and a delete waits until the daemon
    // has removed the job.
    void theUsersCommandsReachTheJob() {
        DaemonRoute r;
        DownloadControlDeps deps;
        deps.repository = r.f.repository;
        deps.ytdlp = r.f.ytdlp;
        // The controls get the same route and the same service that start the row, so their
        // commands go to the job the start has bound.
        deps.native = r.route;
        deps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
        deps.gallery = std::make_shared<IdleGalleryControl>();
        deps.ytdlpRetry = std::make_shared<IdleRetryRuns>();
        deps.random = std::make_shared<FixedRandom>();
        deps.daemon = r.daemon;
        const auto control = std::make_shared<DownloadControlOperations>(deps);
        const qint64 id = r.add(m_server.baseUrl() + "/held.bin");
        QVERIFY(waitTask(r.route->startDownload(id)).isSuccess());
        const QString jobId = r.jobOf(id).value_or(QString());
        QVERIFY(!jobId.isEmpty());
        // Used only as a wait, so that the pause meets a job that is already moving bytes.
        jobIn(r, jobId, "transferring");

        QCOMPARE(failureText(waitTask(control->pauseDownload(id))), QString());
        KORVEL_COMPARE_ENUM(r.row(id).status, DownloadStatus::paused);
        QCOMPARE(jobIn(r, jobId, "paused").state, QStringLiteral("paused"));

        QCOMPARE(failureText(waitTask(control->resumeDownload(id))), QString());
        KORVEL_COMPARE_ENUM(r.row(id).status, DownloadStatus::queued);
        // The latch is still shut, so the resumed job stays in this state and cannot complete
        // between two reads.
        QCOMPARE(jobIn(r, jobId, "transferring").state, QStringLiteral("transferring"));

        QCOMPARE(failureText(waitTask(control->deleteDownload(id, true))), QString());
        // Read once, with no polling: the delete may not return before the daemon has removed the
        // job. A removed job stays in the snapshot under this state.
        QCOMPARE(waitTask(r.native->readDaemonProjection()).jobs.value(jobId).state,
                 QStringLiteral("removed"));
        QVERIFY(!waitTask(r.f.data->getDownloadById(id)));
    }
};

KORVEL_TEST_CLASS(DaemonDirectStartTest);
#include "tst_daemon_direct_start.moc"
