/*
 * Checks how download rows and their links to daemon jobs follow what the daemon reports. The
 * plain rules are checked from tables; the service is then fed projections, some written by hand
 * with chosen revisions and sequences, others read from the engine's daemon while it transfers
 * from a local HTTP server. A typical test waits for a daemon state, passes that projection to
 * reconcileProjection, and reads the row and the link back from the store. The server is shared by
 * the whole class, and a latch that cleanup replaces holds one route halfway; each DaemonFixture
 * builds its own service and manual clock.
 */
#include "../../../downloads/domain/enum_compare.h"
#include "bridge/engine_lib_api.h"
#include "core/providers/app/app_providers.h"
#include "core/database/database_provider.h"
#include "core/network/backend_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/daemon_ownership_rules.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/native_daemon_ownership_service.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "real_engine.h"
#include "repository_test_support.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/memory_secrets.h"
#include "support/task_wait.h"
#include "support/test_latch.h"
#include "support/test_registry.h"

#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QUuid>
#include <QTest>
#include <httplib.h>
#include <functional>
#include <utility>

// Lets std::optional<QString> serve as a test data column: addColumn and QFETCH carry it through
// Qt's meta-type system, which needs the type declared. The macro has to stand at global scope,
// ahead of the namespaces.
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace korvel;
using namespace korvel::test;
using std::chrono::milliseconds;
namespace Rules = DaemonOwnershipRules;

namespace {

// 262,144 bytes. The held route stops at 131,072, which is exactly eight of its 16,384-byte
// writes, so a test can compare the byte count in the middle of a transfer exactly. If either size
// changes, half the body must stay a multiple of the write size.
constexpr size_t kBodySize = 256 * 1024;

// The service over a store on a database file and the engine's daemon, with
// time that moves only when the test says.
struct DaemonFixture : StoreFixture {
    // The order of these members matters, since the initializers use what stands above them: the
    // timers take the clock, and the service takes the data source, the timers and the clock, with
    // local from the base.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<DownloadNativeDataSource> native =
        std::make_shared<DownloadNativeDataSource>(realEngineSource());
    std::shared_ptr<NativeDaemonOwnershipService> service =
        std::make_shared<NativeDaemonOwnershipService>(local, native, timers, clock);

    // The destructor body runs before the members and the StoreFixture base are destroyed, so the
    // service is disposed of while its store, timers and data source still exist.
    ~DaemonFixture() { waitTask(service->dispose()); }

    // The random file name keeps rows from sharing a target path. The url could not do that, since
    // several rows use the same route.
    qint64 directRow(const QString& url, DownloadStatus status = DownloadStatus::queued) {
        DownloadInsert values;
        values.url = url;
        values.filename = QStringLiteral("file-%1.bin").arg(QUuid::createUuid().toString(QUuid::Id128));
        values.downloadMethod = DownloadMethod::direct;
        return insert(status, values);
    }
    // Reads the row again on each call, so a check after a reconcile sees what is stored and not
    // an earlier copy.
    DownloadEntity entity(qint64 id) { return DownloadMapper::toDomain(row(id)); }
    // The optional is dereferenced without a check, so the row must already have a link, from a
    // prepare, a claim or an adoption.
    DownloadEngineLink link(qint64 id) { return *waitTask(local->getDaemonOwnership(id)); }
    // The daemon's view once `done` holds for the job.
    NativeDownloadDaemonProjection projectionWhere(const QString& jobId,
                                                   const std::function<bool(const NativeDownloadDaemonJob&)>& done) {
        NativeDownloadDaemonProjection projection;
        // The outcome of the wait is not used. After 30 seconds without a match the last
        // projection is returned as it is, and it is left to the caller's later checks to fail on
        // it.
        [[maybe_unused]] const bool reached = QTest::qWaitFor(
            [&] {
                projection = waitTask(native->readDaemonProjection(0, milliseconds(1000)));
                // contains comes first because value gives a default-constructed job for an
                // unknown id, and the condition should judge a job the daemon really lists.
                return projection.jobs.contains(jobId) && done(projection.jobs.value(jobId));
            },
            30000);
        return projection;
    }
    NativeDownloadDaemonProjection projectionInState(const QString& jobId, const QString& state) {
        return projectionWhere(jobId, [state](const NativeDownloadDaemonJob& job) { return job.state == state; });
    }
};

// A bound link of a job the daemon never saw, for projections the test writes.
qint64 boundRow(DaemonFixture& f, const QString& jobId, qint64 revision) {
    const qint64 id = f.directRow(QStringLiteral("http://127.0.0.1/none.bin"), DownloadStatus::downloading);
    // Prepare has to come before confirm: the first stores the command for the row, the second
    // finds the link by that command and attaches the job and its revision. jobOf builds the same
    // command id from the job id, so jobs written by hand match this link.
    waitTask(f.local->prepareDaemonOwnership(QStringLiteral("qzd-create-") + jobId, id));
    waitTask(f.local->confirmDaemonOwnership(QStringLiteral("qzd-create-") + jobId, jobId, revision));
    return id;
}

NativeDownloadDaemonJob jobOf(const QString& jobId, const QString& state, qint64 revision, qint64 bytes,
                              qint64 atMs) {
    NativeDownloadDaemonJob job;
    job.jobId = jobId;
    job.commandId = QStringLiteral("qzd-create-") + jobId;
    job.state = state;
    job.revision = revision;
    job.downloadedBytes = bytes;
    job.totalBytes = 4'000'000;
    // Speed is worked out from this time, so tests choose it. A value of 0 leaves the job without
    // a time of its own, which makes the service read its clock.
    job.updatedAtMs = atMs;
    return job;
}

NativeDownloadDaemonProjection projectionOf(QList<NativeDownloadDaemonJob> jobs, qint64 sequence) {
    // Starts from an empty projection, so the result describes just the given jobs. What carries
    // over from one snapshot to the next is therefore what the service and the store remember.
    return NativeDownloadDaemonProjection::reconcile({}, jobs, sequence);
}

// A clock that lets the test act at the first moment the service reads it.
class InterruptingClock final : public Clock {
public:
    void onFirstRead(std::function<void()> act) { m_act = std::move(act); }
    Instant now() const override {
        // std::exchange empties m_act before the call, so a clock read made while the act runs
        // gets the fixed time instead of starting the act again. The member is mutable because now
        // is const.
        if (const auto act = std::exchange(m_act, {}))
            act();
        return Instant(std::chrono::seconds(1'700'000'000));
    }

private:
    mutable std::function<void()> m_act;
};

// Turns a failure into its message so that tests can compare texts. A call that succeeds gives "no
// failure", which makes such a comparison fail readably; something thrown that is not a
// std::exception passes through.
template <class F> QString thrownText(F&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("no failure");
}

} // namespace

// The ownership service against the engine's download daemon, transferring
// from a local server whose held route stops at the middle of its body
// until the test opens it.
class DaemonOwnershipServiceTest : public QObject {
    Q_OBJECT

private:
    LocalHttpServer m_server;
    // Handlers read m_latch on the server's threads while cleanup replaces it on the test thread,
    // so both sides take this mutex.
    QMutex m_latchGuard;
    std::shared_ptr<TestLatch> m_latch = std::make_shared<TestLatch>();
    // Filled before the server starts and not changed afterwards, so the handlers can read it
    // without a lock.
    std::string m_body = std::string(kBodySize, 'q');

    QString url(const char* path) const { return m_server.baseUrl() + QLatin1String(path); }
    std::shared_ptr<TestLatch> latch() {
        // The shared pointer is copied under the lock and the waiting happens outside it. A
        // handler that waits on its copy keeps that latch alive even after cleanup has put a new
        // one in its place.
        QMutexLocker lock(&m_latchGuard);
        return m_latch;
    }

private Q_SLOTS:
    void initTestCase() {
        m_server.server().Get("/file.bin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_body, "application/octet-stream");
        });
        m_server.server().Get("/held.bin", [this](const httplib::Request&, httplib::Response& res) {
            // The full length is given up front, so the client can know the total while the body
            // is still held at its middle.
            res.set_content_provider(m_body.size(), "application/octet-stream",
                                     [this](size_t at, size_t length, httplib::DataSink& sink) {
                                         // From offset 131,072 on, each call waits for the latch
                                         // before it writes. The wait is given the sink's state,
                                         // so that it need not go on for a client that has left; a
                                         // false result ends the response instead of writing on.
                                         if (at >= m_body.size() / 2 && !latch()->waitWhile([&] { return sink.is_writable(); }))
                                             return false;
                                         // Writing at most 16,384 bytes per call makes the offset
                                         // land exactly on the middle. One larger write could pass
                                         // the middle before the next check of the latch.
                                         return sink.write(m_body.data() + at, std::min<size_t>(length, 16384));
                                     });
        });
        // Both routes are registered before the server starts to listen, so no request can meet a
        // server without them.
        m_server.start();
    }
    // Held transfers of the test go on; the next test holds again.
    void cleanup() {
        // m_latch is used directly here, because latch would lock the same non-recursive mutex
        // again and hang. The old latch is opened before it is replaced, since afterwards the
        // tests could no longer reach it to release the handlers waiting on it.
        QMutexLocker lock(&m_latchGuard);
        m_latch->open();
        m_latch = std::make_shared<TestLatch>();
    }
    void cleanupTestCase() { m_server.stop(); }

    void daemonStates_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("status");
        // Terminal speaks of the job, not of the row's status. A cancelling job already shows as
        // cancelled but is still at work, so it is not terminal, while a removed job maps to the
        // same status and is.
        QTest::addColumn<bool>("terminal");
        QTest::newRow("queued") << "queued" << "queued" << false;
        QTest::newRow("transferring") << "transferring" << "downloading" << false;
        QTest::newRow("paused") << "paused" << "paused" << false;
        QTest::newRow("waitingForNetwork") << "waitingForNetwork" << "waitingForNetwork" << false;
        QTest::newRow("verifying") << "verifying" << "postProcessing" << false;
        QTest::newRow("finalizing") << "finalizing" << "postProcessing" << false;
        QTest::newRow("completed") << "completed" << "completed" << true;
        QTest::newRow("failed") << "failed" << "failed" << true;
        QTest::newRow("cancelling") << "cancelling" << "cancelled" << false;
        QTest::newRow("removed") << "removed" << "cancelled" << true;
        QTest::newRow("unknown") << "exploding" << "" << false;
    }
    void daemonStates() {
        QFETCH(QString, state);
        QFETCH(QString, status);
        QFETCH(bool, terminal);
        const auto mapped = Rules::statusForDaemonState(state);
        // A state the rules do not know gives an optional without a value, so it is tested before
        // it is dereferenced.
        QCOMPARE(mapped ? toString(*mapped) : QString(), status);
        QCOMPARE(Rules::isTerminal(state), terminal);
    }

    void failureMessages_data() {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<QString>("stored");
        // The stored text is the app's error code, a colon, and then the daemon's own code. Here
        // both codes have the same name, which is why it appears twice; for sourceChanged the two
        // halves differ.
        QTest::newRow("disk full") << std::optional<QString>("diskFull") << "diskFull:diskFull";
        QTest::newRow("source changed") << std::optional<QString>("sourceChanged") << "contentUnavailable:sourceChanged";
        QTest::newRow("auth") << std::optional<QString>("authenticationRequired")
                              << "loginRequired:authenticationRequired";
        // A daemon code without a counterpart becomes unknown, but it stays readable after the
        // colon. A failure that brings no code gets a fixed text there instead.
        QTest::newRow("other") << std::optional<QString>("targetExists") << "unknown:targetExists";
        QTest::newRow("none") << std::optional<QString>() << "unknown:Daemon transfer failed";
    }
    void failureMessages() {
        QFETCH(std::optional<QString>, code);
        QFETCH(QString, stored);
        QCOMPARE(Rules::failureMessage(code), stored);
    }

    void pathContexts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("basename");
        QTest::newRow("posix") << "/home/u/dl/a.bin" << "/home/u/dl" << "a.bin";
        // A file directly in a root keeps the separator in its directory. The drive root below
        // needs the same, because on Windows a drive letter and colon alone mean the current
        // directory of that drive.
        QTest::newRow("posix root") << "/a.bin" << "/" << "a.bin";
        QTest::newRow("windows") << "C:\\Users\\u\\a.bin" << "C:\\Users\\u" << "a.bin";
        // The rows are the same on every platform, so a path must be split by its own form and not
        // by the separator of the host.
        QTest::newRow("drive with forward slashes") << "D:/dl/sub/a.bin" << "D:/dl/sub" << "a.bin";
        QTest::newRow("drive root") << "C:\\a.bin" << "C:\\" << "a.bin";
        // A name without a folder gets "." as its directory. The adoption test below hands in such
        // a path and expects no row for it.
        QTest::newRow("bare name") << "a.bin" << "." << "a.bin";
        QTest::newRow("trailing slash") << "/home/u/" << "/home/u" << "";
    }
    void pathContexts() {
        QFETCH(QString, path);
        QFETCH(QString, directory);
        QFETCH(QString, basename);
        const auto context = Rules::pathContextFor(path);
        QCOMPARE(context.directory, directory);
        QCOMPARE(context.basename, basename);
    }

    void commandIdsPrioritiesAndSpeed() {
        // The revision is part of the id, so the same action sent again for a newer revision is a
        // different command to the daemon.
        QCOMPARE(Rules::commandId("pause", "job-4", 7), QStringLiteral("qzd-pause-job-4-r7"));
        QCOMPARE(Rules::commandId("priority-90", "job-4", 8), QStringLiteral("qzd-priority-90-job-4-r8"));
        // The form of a random version 4 UUID: the third group starts with 4 and the fourth with
        // 8, 9, a or b.
        QVERIFY(QRegularExpression("^qzd-create-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(Rules::newCreateCommandId())
                    .hasMatch());
        // The app's priorities fall on three daemon levels: below zero gives 10, zero gives 50,
        // above zero gives 90. The -3 shows that the input need not be -1.
        QCOMPARE(Rules::daemonPriorityFor(-3), 10);
        QCOMPARE(Rules::daemonPriorityFor(0), 50);
        QCOMPARE(Rules::daemonPriorityFor(1), 90);
        // The arguments are bytes and milliseconds of the earlier snapshot, then of the later one:
        // 1,000,000 more bytes in 2,000 ms make 500,000 per second. A falling count gives 0
        // instead of a negative speed, and equal times give 0 because there is no interval to
        // divide by.
        QCOMPARE(Rules::speedBetween(1'000'000, 10'000, 2'000'000, 12'000), qint64(500'000));
        QCOMPARE(Rules::speedBetween(2'000'000, 10'000, 1'000'000, 12'000), qint64(0));
        QCOMPARE(Rules::speedBetween(0, 10'000, 1'000, 10'000), qint64(0));
    }

    // Snapshots the test writes: speed from two transferring snapshots, none
    // for other states; a failure stores its code; an unknown state and an
    // older revision or sequence write nothing.
    void projectionsMirrorJobsIntoRows() {
        DaemonFixture f;
        const qint64 id = boundRow(f, "job-speed", 2);
        QCOMPARE(waitTask(f.service->reconcileProjection(
                     projectionOf({jobOf("job-speed", "transferring", 2, 1'000'000, 10'000)}, 5))),
                 1);
        QCOMPARE(f.entity(id).downloadedBytes, qint64(1'000'000));
        // One snapshot has nothing to be measured against, so the speed starts at 0.
        QCOMPARE(f.entity(id).speed, qint64(0));
        waitTask(f.service->reconcileProjection(projectionOf({jobOf("job-speed", "transferring", 2, 2'000'000, 12'000)}, 6)));
        // From 10,000 to 12,000 ms the count grew by 1,000,000 bytes, hence 500,000 per second.
        QCOMPARE(f.entity(id).speed, qint64(500'000));
        QCOMPARE(f.entity(id).totalBytes, qint64(4'000'000));

        // An older sequence or revision changes nothing.
        QCOMPARE(waitTask(f.service->reconcileProjection(
                     projectionOf({jobOf("job-speed", "transferring", 2, 1'500'000, 13'000)}, 5))),
                 0);
        // Sequence 9 is newer than the 6 already taken, but revision 1 is below the link's 2, so
        // the revision alone refuses this one. The call above is the reverse case: the revision
        // fits and the sequence is old.
        QCOMPARE(waitTask(f.service->reconcileProjection(
                     projectionOf({jobOf("job-speed", "paused", 1, 1'500'000, 13'000)}, 9))),
                 0);
        QCOMPARE(f.entity(id).downloadedBytes, qint64(2'000'000));

        // Revision 3 and sequence 10 are both new, so neither of those checks can be the reason
        // that the row stays downloading; it is the state, which has no status.
        waitTask(f.service->reconcileProjection(projectionOf({jobOf("job-speed", "exploding", 3, 2'500'000, 14'000)}, 10)));
        KORVEL_COMPARE_ENUM(f.entity(id).status, DownloadStatus::downloading);
        auto failed = jobOf("job-speed", "failed", 4, 2'500'000, 15'000);
        failed.errorCode = QStringLiteral("diskFull");
        waitTask(f.service->reconcileProjection(projectionOf({failed}, 11)));
        KORVEL_COMPARE_ENUM(f.entity(id).status, DownloadStatus::failed);
        QCOMPARE(f.entity(id).errorMessage, std::optional<QString>("diskFull:diskFull"));
        // The speed of 500,000 from the last transfer must not stay on a row that has stopped.
        QCOMPARE(f.entity(id).speed, qint64(0));
    }

    // A snapshot handed in while an older one is between its sequence check
    // and its write (a job without a time of its own reads the clock there)
    // waits for it, so the newer count is the one the row keeps.
    void aNewerSnapshotIsWrittenAfterTheOlderOne() {
        DaemonFixture f;
        const qint64 id = boundRow(f, "job-race", 2);
        const auto clock = std::make_shared<InterruptingClock>();
        // A second service over the same store, so that its clock can interrupt it. The fixture's
        // own service takes no part in this test.
        const auto service = std::make_shared<NativeDaemonOwnershipService>(f.local, f.native, f.timers, clock);
        // Holds the task because it is started inside the callback and can be awaited only after
        // the older reconcile has returned.
        std::optional<QCoro::Task<int>> newer;
        clock->onFirstRead([&] {
            // A QCoro task starts running when it is called, so the newer reconcile is under way
            // from here. Waiting for it inside the callback would never end: it waits for the
            // older one, which cannot go on until the callback returns.
            newer.emplace(service->reconcileProjection(
                projectionOf({jobOf("job-race", "transferring", 2, 131'072, 12'000)}, 6)));
            // More trips through the store than a whole reconcile takes: one
            // that does not wait is written by now.
            for (int trip = 0; trip < 12; ++trip)
                waitTask(f.local->getDownloadById(id));
        });
        // The time of 0 makes the service read the clock, which runs the callback in the middle of
        // this call. If the older snapshot were written last, the row would end at 16,384 instead
        // of 131,072.
        QCOMPARE(waitTask(service->reconcileProjection(
                     projectionOf({jobOf("job-race", "transferring", 2, 16'384, 0)}, 5))),
                 1);
        QVERIFY(newer);
        QCOMPARE(waitTask(std::move(*newer)), 1);
        QCOMPARE(f.entity(id).downloadedBytes, qint64(131'072));
        // The fixture disposes of its own service only, so this one has to be disposed of here,
        // while the store still exists.
        waitTask(service->dispose());
    }

    // A claimed row is created in the daemon and bound to its job; the job's
    // snapshots carry it from downloading to completed. Another command
    // cannot claim it; its own command finds the same job.
    void aClaimedRowFollowsItsJobToTheEnd() {
        DaemonFixture f;
        const qint64 id = f.directRow(url("/held.bin"), DownloadStatus::downloading);
        const QString target = QDir(f.folder()).filePath(f.entity(id).filename);
        const QString command = Rules::newCreateCommandId();
        const auto created =
            waitTask(f.service->claimAndCreateDirectJob(command, id, std::nullopt, target, url("/held.bin")));
        // Claiming also starts the feed; the test does not start it itself.
        QVERIFY(f.service->isProjecting());
        QCOMPARE(f.link(id).optText("engine_job_id"), std::optional<QString>(created.job.jobId));
        QCOMPARE(f.link(id).text("command_id"), command);
        // Repeating the call with the same command stands for a retry. It must lead to the
        // existing job, or the daemon would fetch the same target twice.
        QCOMPARE(waitTask(f.service->claimAndCreateDirectJob(command, id, std::nullopt, target, url("/held.bin")))
                     .job.jobId,
                 created.job.jobId);
        QCOMPARE(thrownText([&] {
                     waitTask(f.service->claimAndCreateDirectJob(Rules::newCreateCommandId(), id, std::nullopt,
                                                                 target, url("/held.bin")));
                 }),
                 QStringLiteral("Download %1 is already claimed by another daemon command").arg(id));

        const auto held = f.projectionWhere(created.job.jobId, [](const NativeDownloadDaemonJob& job) {
            return job.state == "transferring" && job.downloadedBytes >= qint64(kBodySize / 2);
        });
        QVERIFY(waitTask(f.service->reconcileProjection(held)) >= 1);
        KORVEL_COMPARE_ENUM(f.entity(id).status, DownloadStatus::downloading);
        // Exactly 131,072 bytes: the server has made eight writes of 16,384 and waits on the latch
        // before the ninth.
        QCOMPARE(f.entity(id).downloadedBytes, qint64(kBodySize / 2));

        latch()->open();
        const auto done = f.projectionInState(created.job.jobId, "completed");
        waitTask(f.service->reconcileProjection(done));
        KORVEL_COMPARE_ENUM(f.entity(id).status, DownloadStatus::completed);
        QCOMPARE(f.entity(id).downloadedBytes, qint64(kBodySize));
        QCOMPARE(QFileInfo(target).size(), qint64(kBodySize));
        // The older snapshot no longer writes.
        waitTask(f.service->reconcileProjection(held));
        // The held snapshot says transferring with 131,072 bytes. Had it been applied, the
        // finished row would have gone back to downloading.
        KORVEL_COMPARE_ENUM(f.entity(id).status, DownloadStatus::completed);
    }

    // The create's answer was lost: the feed finds the job by the command id
    // the link was prepared with and binds it.
    void aJobSeenBeforeItsAnswerIsBoundByItsCommandId() {
        DaemonFixture f;
        const qint64 id = f.directRow(url("/file.bin"), DownloadStatus::downloading);
        const QString command = Rules::newCreateCommandId();
        waitTask(f.local->prepareDaemonOwnership(command, id));
        const QString target = QDir(f.folder()).filePath(f.entity(id).filename);
        // The job is created through the data source and not through the service, so the service
        // does not get the answer and the link knows only its command.
        const auto created = waitTask(f.native->createDaemonJob(command, std::nullopt, target, url("/file.bin")));
        QCOMPARE(f.link(id).optText("engine_job_id"), std::optional<QString>());
        // With no job id in the link there is nothing to send the pause to. The message differs
        // from the one for a row without a link, checked at the end, so the two cases can be told
        // apart.
        QCOMPARE(thrownText([&] { waitTask(f.service->pause(id)); }),
                 QStringLiteral("Download %1 is awaiting daemon create reconciliation").arg(id));

        waitTask(f.service->reconcileProjection(f.projectionInState(created.job.jobId, "completed")));
        QCOMPARE(f.link(id).optText("engine_job_id"), std::optional<QString>(created.job.jobId));
        KORVEL_COMPARE_ENUM(f.entity(id).status, DownloadStatus::completed);
        const qint64 plain = f.directRow(url("/file.bin"));
        QCOMPARE(thrownText([&] { waitTask(f.service->pause(plain)); }),
                 QStringLiteral("Download %1 is not daemon-owned").arg(plain));
    }

    // A command meets a job that moved on behind the link: the service reads
    // the daemon again and resends with an id of the newer revision. A link
    // ahead of the daemon keeps conflicting, and the third conflict reaches
    // the caller.
    void commandsCatchUpWithTheJobsRevision() {
        DaemonFixture f;
        const qint64 id = f.directRow(url("/held.bin"), DownloadStatus::downloading);
        const QString target = QDir(f.folder()).filePath(f.entity(id).filename);
        const auto created = waitTask(f.service->claimAndCreateDirectJob(Rules::newCreateCommandId(), id,
                                                                        std::nullopt, target, url("/held.bin")));
        const QString jobId = created.job.jobId;
        const auto transferring = f.projectionInState(jobId, "transferring");
        // Brings the link up to the job's revision, so that the command sent by the test next is
        // what makes it stale.
        waitTask(f.service->reconcileProjection(transferring));
        const qint64 seen = f.link(id).integer("engine_revision");
        // This command goes straight to the daemon, so the job's revision rises while the link
        // still holds the value in seen. The pause that follows therefore starts from an old
        // revision.
        const auto bumped = waitTask(f.native->setDaemonJobPriority("test-bump-" + jobId, seen, jobId, 70));

        waitTask(f.service->pause(id));
        const auto paused = f.projectionInState(jobId, "paused");
        // After the pause the link holds the revision the daemon reports, so the next command can
        // start from the current one.
        QCOMPARE(f.link(id).integer("engine_revision"), paused.jobs.value(jobId).revision);
        QVERIFY(paused.jobs.value(jobId).revision > bumped.revision);

        // 999 is far above what this job has reached, so reading the daemon again cannot help and
        // the conflict repeats.
        f.exec("UPDATE download_engine_links SET engine_revision = 999 WHERE download_id = ?1", {id});
        QVERIFY(thrownText([&] { waitTask(f.service->resume(id)); }).contains("revisionConflict"));
        // Puts the job's real revision back; otherwise the cancel below would run into the same
        // conflict as the resume.
        f.exec("UPDATE download_engine_links SET engine_revision = ?1 WHERE download_id = ?2",
               {paused.jobs.value(jobId).revision, id});
        waitTask(f.service->cancel(id));
        waitTask(f.service->reconcileProjection(f.projectionInState(jobId, "cancelled")));
        KORVEL_COMPARE_ENUM(f.entity(id).status, DownloadStatus::cancelled);
    }

    // Before a library delete: a transferring job is cancelled once, waited
    // for while it cancels, then removed; a removed job needs nothing more.
    void removalBeforeALibraryDelete() {
        DaemonFixture f;
        const qint64 id = f.directRow(url("/held.bin"), DownloadStatus::downloading);
        const QString target = QDir(f.folder()).filePath(f.entity(id).filename);
        const auto created = waitTask(f.service->claimAndCreateDirectJob(Rules::newCreateCommandId(), id,
                                                                        std::nullopt, target, url("/held.bin")));
        // Waits until bytes have arrived, so that the removal meets a running transfer and not a
        // job still in the queue.
        f.projectionWhere(created.job.jobId, [](const NativeDownloadDaemonJob& job) {
            return job.state == "transferring" && job.downloadedBytes > 0;
        });
        waitTask(f.service->removeForLibraryDelete(id));
        // A removed job is still listed by the daemon, which is what allows the comparison of
        // revisions after the second call.
        const auto removed = waitTask(f.native->readDaemonProjection()).jobs.value(created.job.jobId);
        QCOMPARE(removed.state, QStringLiteral("removed"));
        QVERIFY(!QFileInfo::exists(target + ".part"));
        waitTask(f.service->removeForLibraryDelete(id));
        // An unchanged revision shows that the second call did not change the job.
        QCOMPARE(waitTask(f.native->readDaemonProjection()).jobs.value(created.job.jobId).revision, removed.revision);
    }

    // A job the daemon does not list keeps the removal waiting until ten
    // seconds of the service's clock have passed.
    void aRemovalThatNeverSettlesTimesOut() {
        DaemonFixture f;
        const qint64 id = boundRow(f, "job-never-listed", 1);
        std::optional<QString> failure;
        // A coroutine copies its parameters into its own frame, so the shared pointer keeps the
        // service alive while the removal runs; captures would belong to the lambda object
        // instead. The failure pointer refers to a local of the test, which must outlive the
        // coroutine.
        auto removal = [](std::shared_ptr<NativeDaemonOwnershipService> service, qint64 id,
                          std::optional<QString>* failure) -> QCoro::Task<> {
            try {
                auto removing = service->removeForLibraryDelete(id);
                co_await std::move(removing);
                *failure = QStringLiteral("settled");
            } catch (const DaemonTimeoutError& e) {
                *failure = e.message();
            }
        };
        auto running = removal(f.service, id, &failure);
        // The removal must still be waiting before the clock moves, which shows that it is the
        // passing of time that ends it.
        QVERIFY(!failure);
        // Eleven seconds go past the limit of ten. Waiting for the task before this line would not
        // work, since the manual clock stands still until the test advances it.
        f.clock->advance(std::chrono::seconds(11));
        QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), 30000);
        QCOMPARE(*failure, QStringLiteral("Timed out waiting for daemon removal before library delete"));
    }

    // A job the companion browser created in the daemon becomes a row of its
    // own, bound to the job; the row of its intent cannot be taken by a
    // second command; a job without a folder makes no row.
    void browserJobsAreAdopted() {
        DaemonFixture f;
        const QString intent = QStringLiteral("intent-") + QUuid::createUuid().toString(QUuid::Id128);
        const QString target = QDir(f.folder()).filePath("browser.bin");
        const QString command = Rules::newCreateCommandId();
        // Created directly in the daemon with an intent, as the companion would do it, so the
        // store has no row for the job beforehand.
        const auto created = waitTask(f.native->createDaemonJob(command, intent, target, url("/file.bin")));
        waitTask(f.service->reconcileProjection(f.projectionInState(created.job.jobId, "completed")));
        const auto adopted = waitTask(f.local->getDownloadByBrowserIntentId(intent));
        QVERIFY(adopted);
        const DownloadEntity row = DownloadMapper::toDomain(*adopted);
        // File name and folder come from the two parts of the job's destination path, the same
        // split that the path rules above check.
        QCOMPARE(row.filename, QStringLiteral("browser.bin"));
        QCOMPARE(row.savePath, f.folder());
        QCOMPARE(row.platform, QStringLiteral("browser"));
        QCOMPARE(row.downloadMethod, DownloadMethod::direct);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::completed);
        // The link keeps the command the browser used. That is how the intruder below is told
        // apart: it names the same intent but carries the command qzd-create-job-intruder.
        QCOMPARE(f.link(row.id).text("command_id"), command);

        auto intruder = jobOf("job-intruder", "queued", 1, 0, 1000);
        // The blanks are not part of the intent. The expected message shows it without them, so it
        // has to be trimmed before the lookup, or the intruder would pass as a new intent.
        intruder.browserIntentId = QStringLiteral("  ") + intent + QStringLiteral(" ");
        intruder.url = url("/file.bin");
        intruder.destinationPath = target;
        QCOMPARE(thrownText([&] { waitTask(f.service->reconcileProjection(projectionOf({intruder}, 1))); }),
                 QStringLiteral("Browser intent %1 is already owned by another command").arg(intent));

        auto bare = jobOf("job-bare", "queued", 1, 0, 1000);
        bare.browserIntentId = QStringLiteral("intent-bare");
        bare.url = url("/file.bin");
        bare.destinationPath = QStringLiteral("bare.bin");
        // A job whose path names no folder is passed over: the count is 0 and nothing is thrown,
        // unlike the conflict above.
        QCOMPARE(waitTask(f.service->reconcileProjection(projectionOf({bare}, 1))), 0);
        QVERIFY(!waitTask(f.local->getDownloadByBrowserIntentId("intent-bare")));
    }

    // Off, the repository gets no ownership service and no feed runs; on, the
    // repository holds the container's service with its feed started.
    void theSwitchDecidesWhetherTheDaemonTakesPart() {
        StoreFixture store;
        {
            // The daemon switch is not overridden in this container, so its default of off
            // applies.
            ProviderContainer off({databaseProvider.overrideWithShared(store.db),
                                   secureCredentialStoreProvider.overrideWithShared(std::make_shared<MemorySecrets>()),
                                   timerSourceProvider.overrideWithShared(std::make_shared<ImmediateTimerSource>())});
            const auto repository = off.readShared(downloadRepositoryProvider);
            // Checked after the repository has been read, because building the repository is what
            // would have created the service.
            QVERIFY(!off.exists(daemonDownloadOwnershipServiceProvider));
            const qint64 id = store.insert(DownloadStatus::paused);
            // Gives the row a link although no service exists. A change to such a row is then
            // refused with a message, as only the service could pass it on to the daemon.
            waitTask(store.local->prepareDaemonOwnership("qzd-create-off", id));
            QCOMPARE(outcome(waitTask(repository->updatePriority(id, 1))),
                     QStringLiteral("The download daemon service is unavailable"));
        }
        DaemonFixture f;
        // The container is declared after the fixture and so is destroyed before it, which means
        // the shared service and database outlive their user.
        ProviderContainer on({databaseProvider.overrideWithShared(f.db),
                              daemonDirectEngineEnabledProvider.overrideWithShared(std::make_shared<bool>(true)),
                              daemonDownloadOwnershipServiceProvider.overrideWithShared(f.service),
                              secureCredentialStoreProvider.overrideWithShared(std::make_shared<MemorySecrets>()),
                              timerSourceProvider.overrideWithShared(f.timers)});
        // Read for its effect only: building the repository starts the feed, and the check below
        // polls because that need not have happened when the read returns.
        on.readShared(downloadRepositoryProvider);
        QTRY_VERIFY(f.service->isProjecting());
    }
};

// Registers the class with the test runner. The moc output included below must come after the
// class, since Q_OBJECT is used in a source file and not in a header.
KORVEL_TEST_CLASS(DaemonOwnershipServiceTest);
#include "tst_daemon_ownership_service.moc"
