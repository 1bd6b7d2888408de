/*
 * Drives the daemon projection feed with scripted reads and a manual clock, then sends real
 * commands through DownloadNativeDataSource to the engine's daemon. In the feed test each advance
 * of the clock releases a back-off wait, the next read takes the next script entry, and the
 * projection handed on lands in a list the test inspects. The command test downloads a small file
 * from a local server and uses the job's revision to tell a stale command from a current one.
 */
#include "bridge/engine_lib_api.h"
#include "features/download_runtime/data/direct_download/download_native_datasource.h"
#include "real_engine.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;
using std::chrono::milliseconds;

namespace {

NativeDownloadDaemonJob job(const QString& id, qint64 revision) {
    NativeDownloadDaemonJob j;
    j.jobId = id;
    j.revision = revision;
    return j;
}

// Reads that answer from a script, then wait for a time the test never reaches.
struct ScriptedReads {
    std::shared_ptr<ManualTimerSource> timers =
        std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    std::deque<std::optional<NativeDownloadDaemonProjection>> script;
    // The sequence and the wait of each read, in call order, including reads that fail or never
    // answer.
    QList<std::pair<qint64, milliseconds>> asked;

    DaemonProjectionFeed::Read read() {
        // The returned function keeps a pointer to this struct, so the struct must stay in place
        // for as long as a feed may still read.
        return [this](qint64 after, milliseconds wait) -> QCoro::Task<NativeDownloadDaemonProjection> {
            asked.append({after, wait});
            if (script.empty()) {
                // The delay runs on the same manual clock as the back-off, so an exhausted script
                // leaves the read hanging until the test advances a whole day.
                co_await timers->delay(std::chrono::hours(24));
                throw std::runtime_error("never reached");
            }
            const auto next = script.front();
            script.pop_front();
            // An empty entry stands for a failed read, as opposed to an empty script, which stands
            // for a read still waiting.
            if (!next) {
                throw std::runtime_error("daemon unreachable");
            }
            co_return *next;
        };
    }
};

} // namespace

class DaemonProjectionFeedTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backoffDoublesUpToFiveSeconds() {
        milliseconds backoff = DaemonProjectionFeed::kFirstBackoff;
        QList<qint64> waits;
        for (int i = 0; i < 7; ++i) {
            waits << backoff.count();
            backoff = DaemonProjectionFeed::nextBackoff(backoff);
        }
        // Doubling 4000 would give 8000; the cap turns it into 5000, and a further step stays
        // there.
        QCOMPARE(waits, (QList<qint64>{250, 500, 1000, 2000, 4000, 5000, 5000}));
    }

    void aLaterJobOfTheSameIdWins() {
        const auto projection =
            NativeDownloadDaemonProjection::reconcile({{3}}, {job("a", 1), job("a", 2)}, 3);
        QVERIFY(projection.connected);
        // Both entries have the id "a", so they collapse into one, and the revision checked next
        // is that of the entry listed last.
        QCOMPARE(projection.jobs.size(), 1);
        QCOMPARE(projection.jobs.value("a").revision, qint64(2));
        QCOMPARE(projection.lastSequence, qint64(3));
    }

    // Failed reads hand on the last good jobs as disconnected, wait 250 then
    // 500 ms; a good read resets the back-off and the next read continues
    // after its sequence.
    void failuresKeepTheLastGoodProjectionAndBackOff() {
        ScriptedReads reads;
        const auto good = NativeDownloadDaemonProjection::reconcile({}, {job("a", 4)}, 5);
        reads.script = {std::nullopt, std::nullopt, good, std::nullopt};
        QList<NativeDownloadDaemonProjection> seen;
        const auto feed = DaemonProjectionFeed::start(
            reads.read(), reads.timers, [&seen](const auto& projection) { seen << projection; });
        // The first read has already failed before the clock moves, so start does not wait before
        // reading. With no good read yet, the jobs are empty.
        QCOMPARE(seen.size(), 1);
        QVERIFY(!seen.at(0).connected);
        QVERIFY(seen.at(0).jobs.isEmpty());
        // One millisecond short of the 250 ms back-off, so a retry here would mean the wait is too
        // short.
        reads.timers->advance(milliseconds(249));
        QCOMPARE(seen.size(), 1);
        reads.timers->advance(milliseconds(1));
        QCOMPARE(seen.size(), 2);
        reads.timers->advance(milliseconds(499));
        QCOMPARE(seen.size(), 2);
        reads.timers->advance(milliseconds(1));
        // The good read, then a failure that keeps its jobs and sequence.
        QCOMPARE(seen.size(), 4);
        QVERIFY(seen.at(2).connected);
        QVERIFY(!seen.at(3).connected);
        QCOMPARE(seen.at(3).jobs, good.jobs);
        QCOMPARE(seen.at(3).lastSequence, qint64(5));
        // Had the good read not reset the back-off, the wait would now be 1000 ms and the fifth
        // read would not have been made.
        reads.timers->advance(milliseconds(250));
        QCOMPARE(reads.asked.size(), 5);
        // The failed fourth read did not lose the position: the fifth still asks for what comes
        // after sequence 5.
        QCOMPARE(reads.asked.at(4), (std::pair<qint64, milliseconds>(5, milliseconds(25000))));
        QCOMPARE(reads.asked.at(0).first, qint64(0));
        // Cancelling comes before the clock moves on, because the pending read then throws, and a
        // live feed would take that for another failure and retry.
        feed->cancel();
        // The long poll in flight ends, and the loop with it.
        reads.timers->advance(std::chrono::hours(24));
    }

    // Against the engine's daemon: a create is idempotent by command id, a
    // projection shows the job, a stale revision is refused with
    // "revisionConflict" and the current one is taken.
    void commandsReachTheDaemon() {
        QTemporaryDir dir;
        LocalHttpServer server;
        server.server().Get("/file.bin", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'd'), "application/octet-stream");
        });
        server.start();
        DownloadNativeDataSource source(realEngineSource());
        const QString target = dir.filePath("file.bin");
        const QString url = server.baseUrl() + "/file.bin";
        const auto created =
            waitTask(source.createDaemonJob("qzd-create-feed", QString("intent-7"), target, url));
        QCOMPARE(created.job.commandId, QStringLiteral("qzd-create-feed"));
        QCOMPARE(created.job.browserIntentId, std::optional<QString>("intent-7"));
        QCOMPARE(created.job.destinationPath, target);
        const auto again =
            waitTask(source.createDaemonJob("qzd-create-feed", QString("intent-7"), target, url));
        // The repeated command id leads back to the first job instead of making a second one for
        // the same target.
        QCOMPARE(again.job.jobId, created.job.jobId);

        NativeDownloadDaemonJob done;
        // The macro evaluates this expression again and again; the comma stores the latest job in
        // done before its state is tested, so the checks below see the completed job. The outer
        // parentheses keep the comma from splitting the macro's arguments.
        QTRY_VERIFY_WITH_TIMEOUT(
            (done =
                 waitTask(source.readDaemonProjection(0, milliseconds(45000))).jobs.value(created.job.jobId),
             done.state == QStringLiteral("completed")),
            30000);
        QCOMPARE(done.downloadedBytes, qint64(4096));
        QVERIFY(done.updatedAtMs > 0);

        // Stays empty if the stale removal is accepted, which makes the check after the catch
        // fail.
        QString conflict;
        try {
            waitTask(source.removeDaemonJob("qzd-remove-stale", done.revision - 1, done.jobId));
        } catch (const std::exception& e) {
            conflict = QString::fromUtf8(e.what());
        }
        QVERIFY2(conflict.contains("revisionConflict"), qPrintable(conflict));
        const auto removed =
            waitTask(source.removeDaemonJob("qzd-remove-current", done.revision, done.jobId));
        // A removal is itself a change of the job, so its revision moves past the one the command
        // was sent with.
        QVERIFY(removed.revision > done.revision);
    }
};

KORVEL_TEST_CLASS(DaemonProjectionFeedTest);
#include "tst_daemon_projection_feed.moc"
