/*
 * Runs a real DownloadDaemon against a local HTTP server and checks job creation, commands,
 * revisions and the event feed. The /file route finishes at once, while /stall keeps a transfer
 * open so that commands meet a running job. Tests create a job, follow watch() to the state they
 * need, and pass the revision they saw there to the next command. Each test has its own daemon,
 * but they share the server, the latch and the temporary directory, so each job needs its own
 * target name.
 */
#include "engine/common/engine_error.h"
#include "engine/daemon/download_daemon.h"
#include "support/local_http_server.h"
#include "support/test_latch.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fstream>
#include <future>
#include <httplib.h>
#include <unistd.h>

using namespace korvel::engine;

namespace {
// An id that is not in the snapshot gives a default job, so a caller's comparison fails instead of
// reading past the list.
DaemonJob jobIn(const DaemonSnapshot& snapshot, const std::string& id) {
    for (const auto& job : snapshot.jobs) {
        if (job.jobId == id) {
            return job;
        }
    }
    return {};
}

// Follows the feed until the job reaches `state`.
DaemonJob waitForState(DownloadDaemon& daemon, const std::string& id, const std::string& state) {
    int64_t sequence = 0;
    for (int i = 0; i < 200; ++i) {
        // Passing on the last sequence seen makes the next call wait for newer events instead of
        // returning the old ones again. The count of rounds bounds the loop if the state never
        // comes.
        const auto snapshot = daemon.watch(sequence, 200);
        sequence = snapshot.lastSequence;
        const auto job = jobIn(snapshot, id);
        if (job.state == state) {
            return job;
        }
    }
    // The state was not seen in time. A fresh snapshot, taken without waiting, lets the caller's
    // check report where the job really stands.
    return jobIn(daemon.watch(0, 0), id);
}
// The state letter of one of this process's threads ("S" while it sleeps).
char threadState(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The thread name stands in parentheses and may itself hold spaces or a closing parenthesis,
    // so the last one is searched for. In "12 (a b) S 1" it is at index 7, and the state letter is
    // two further, at index 9.
    const auto close = line.rfind(')');
    // If the thread is gone, the line is empty and no parenthesis is found. The result is then a
    // null character, which equals no state letter.
    return close == std::string::npos || close + 2 >= line.size() ? '\0' : line[close + 2];
}
} // namespace

class DownloadDaemonTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before the server, so it outlives the handlers that wait at it.
    korvel::test::TestLatch m_stallReleased;
    korvel::test::LocalHttpServer m_server;
    const std::string m_content = std::string(200000, 'd');

    std::string url(const char* path) const { return (m_server.baseUrl() + path).toStdString(); }
    std::string target(const char* name) const { return m_dir.filePath(name).toStdString(); }

private Q_SLOTS:
    void initTestCase() {
        m_server.server().Get("/file", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_content, "application/octet-stream");
        });
        // Sends its first bytes, then holds the transfer open until the test ends.
        m_server.server().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Announces 1 MiB but sends 8 bytes. The second call comes with offset 8 and waits at
            // the latch, and returning false then breaks the connection off, so this body never
            // completes.
            res.set_content_provider(1 << 20, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0)
                                             return sink.write("xxxxxxxx", 8);
                                         m_stallReleased.wait();
                                         return false;
                                     });
        });
        m_server.start();
    }

    void cleanupTestCase() {
        // The latch must open before the server stops: httplib joins its worker threads on
        // shutdown, and one still waiting here would hold that up.
        m_stallReleased.open();
        m_server.stop();
    }

    void completesIntoTheTarget() {
        DownloadDaemon daemon;
        const auto created = daemon.create("qzd-create-a", std::nullopt, url("/file"), target("a.bin"));
        QVERIFY(created.created);
        // The same command id answers the same job.
        const auto again = daemon.create("qzd-create-a", std::nullopt, url("/file"), target("a.bin"));
        QVERIFY(!again.created);
        QCOMPARE(again.job.jobId, created.job.jobId);
        const auto done = waitForState(daemon, created.job.jobId, "completed");
        QCOMPARE(done.transferredBytes, uint64_t(m_content.size()));
        QVERIFY(done.revision > created.job.revision);
        QVERIFY(done.updatedAtMs > 0);
        QFile file(m_dir.filePath("a.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), qint64(m_content.size()));
        // No partial file may remain beside the finished one.
        QVERIFY(!QFile::exists(m_dir.filePath("a.bin.part")));
    }

    void neverReplacesAnExistingFile() {
        QFile existing(m_dir.filePath("kept.bin"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();
        DownloadDaemon daemon;
        const auto created = daemon.create("qzd-create-kept", std::nullopt, url("/file"), target("kept.bin"));
        const auto failed = waitForState(daemon, created.job.jobId, "failed");
        // The existing target makes the job fail with this code, and the read below proves that
        // its four bytes were left alone.
        QCOMPARE(failed.error, std::optional<std::string>("targetExists"));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("mine"));
    }

    void revisionsGuardCommands() {
        DownloadDaemon daemon;
        const auto job = daemon.create("qzd-create-s", std::nullopt, url("/stall"), target("s.bin")).job;
        const auto transferring = waitForState(daemon, job.jobId, "transferring");
        try {
            // One below the current revision stands for a client that has missed a change. The
            // exception is caught by hand because its message is checked too.
            daemon.command(DaemonVerb::pause, "qzd-pause-x", job.jobId, transferring.revision - 1);
            QFAIL("stale revision accepted");
        } catch (const EngineError& error) {
            QVERIFY(QString::fromStdString(error.message()).startsWith("revisionConflict"));
        }
        const auto paused =
            daemon.command(DaemonVerb::pause, "qzd-pause-1", job.jobId, transferring.revision);
        QCOMPARE(paused.state, std::string("paused"));
        // An accepted command raises the revision by exactly one, which gives the caller the
        // number for its next command.
        QCOMPARE(paused.revision, transferring.revision + 1);
        // A repeated command id is answered from the record, not applied twice.
        const auto repeated =
            daemon.command(DaemonVerb::pause, "qzd-pause-1", job.jobId, transferring.revision);
        QVERIFY(!repeated.applied);
        QCOMPARE(repeated.revision, paused.revision);
        // The revision is current, so the refusal comes from the state: a paused job cannot be
        // retried.
        QVERIFY_THROWS_EXCEPTION(
            EngineError, daemon.command(DaemonVerb::retry, "qzd-retry-1", job.jobId, paused.revision));
        const auto priority =
            daemon.command(DaemonVerb::setPriority, "qzd-priority-90", job.jobId, paused.revision, 90);
        QCOMPARE(jobIn(daemon.watch(0, 0), job.jobId).priority, 90);
        const auto removed = daemon.command(DaemonVerb::remove, "qzd-remove-1", job.jobId, priority.revision);
        // Removal may still be under way when the command returns, so both states are accepted.
        QVERIFY(removed.state == "removed" || removed.state == "removing");
        QVERIFY_THROWS_EXCEPTION(EngineError, daemon.command(DaemonVerb::cancel, "c", "no-such-job", 1));
    }

    void longPollWakesOnTheNextEvent() {
        DownloadDaemon daemon;
        const auto start = daemon.watch(0, 0);
        QCOMPARE(start.lastSequence, int64_t(0));
        std::atomic<pid_t> watcher = 0;
        auto waiting = std::async(std::launch::async, [&] {
            // Stored before the call to watch(), since the test finds the thread to observe by
            // this id.
            watcher = ::gettid();
            return daemon.watch(start.lastSequence, 30000);
        });
        // The event comes only once the watcher sleeps in its long poll.
        QVERIFY(QTest::qWaitFor([&] { return watcher != 0 && threadState(watcher) == 'S'; }, 10000));
        daemon.create("qzd-create-w", std::nullopt, url("/stall"), target("w.bin"));
        const auto woken = waiting.get();
        QVERIFY(!woken.events.empty());
        // The daemon had no events before, so creating the job must produce number 1.
        QCOMPARE(woken.events.front().sequence, int64_t(1));
        QVERIFY(woken.lastSequence >= 1);
        const auto job = woken.jobs.front();
        // The job may have moved on since the watcher woke, so the revision is read afresh. The
        // one in the woken snapshot could already be stale.
        daemon.command(DaemonVerb::cancel, "qzd-cancel-w", job.jobId,
                       jobIn(daemon.watch(0, 0), job.jobId).revision);
        QCOMPARE(waitForState(daemon, job.jobId, "cancelled").state, std::string("cancelled"));
    }
};

KORVEL_TEST_CLASS(DownloadDaemonTest);
#include "tst_download_daemon.moc"
