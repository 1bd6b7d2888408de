/*
 * Checks how a run records itself in session.json and how the next start turns a leftover record
 * into an entry of sessions_to_evaluate.json. Each test seeds those files in a temporary
 * directory, starts a marker on them and compares the returned list with what is on disk. Writes
 * go through a worker that holds its jobs, so a test decides when they run and can look at the
 * state in between. Time and timers are manual as well, and the timer source shares the fixture's
 * clock. After start(), a test has to drain the worker before it can rely on later updates being
 * in the files.
 */
#include "core/services/session/session_marker.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// Holds the jobs posted to it; waiting runs them, in order, on the caller.
class HeldWorker final : public SerialWorker {
public:
    QList<std::function<void()>> jobs;
    void post(std::function<void()> job) override { jobs.append(std::move(job)); }
    void waitUntilIdle() override
    {
        // Tests the queue again after each job, so a job posted by a running job is run as well.
        while (!jobs.isEmpty())
            runNext();
    }
    // Takes the job off the list before calling it, so the job sees a queue without itself. The
    // list must not be empty.
    void runNext() { jobs.takeFirst()(); }
};

struct Fixture {
    QTemporaryDir dir;
    // Declared before timers, whose initialiser uses it.
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::shared_ptr<test::ManualTimerSource> timers = std::make_shared<test::ManualTimerSource>(clock);
    qint64 pid = 4242;
    std::shared_ptr<HeldWorker> writer = std::make_shared<HeldWorker>();

    QString signals() const { return dir.filePath(QStringLiteral("support")); }
    QString stamps() const { return dir.filePath(QStringLiteral("tmp")); }

    // The pid callback captures this, so the fixture has to outlive the marker; the tests declare
    // the fixture first for that reason. Markers made from one fixture share its clock, timers and
    // worker, which lets a test play several runs in a row.
    std::unique_ptr<SessionMarker> marker()
    {
        return std::make_unique<SessionMarker>(SessionMarker::Options{clock, timers, [this] { return pid; }, writer});
    }
    // Returns the list exactly as start() gave it, but only after the worker has run, so files
    // read afterwards hold the final content.
    QList<SessionRecord> startRun(SessionMarker& m)
    {
        const QList<SessionRecord> pending = m.start("1.2.3", "45", signals(), stamps(), "com.korvel.app");
        m.waitUntilWritten();
        return pending;
    }
    bool exists(const QString& name) const { return QFile::exists(QDir(signals()).filePath(name)); }

    // A file that cannot be opened gives a JSON null, which differs from the empty array written
    // for an empty list. Malformed text throws from parse().
    Json readFile(const QString& name) const
    {
        QFile file(QDir(signals()).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return Json::parse(file.readAll().toStdString());
    }
    // Replaces existing content and closes the file on return, so a marker started next sees all
    // of it. A failed QVERIFY leaves only this helper; the calling test goes on.
    void writeFile(const QString& path, const QByteArray& bytes) const
    {
        // The temporary directory starts without its two subdirectories, so the parent has to be
        // created first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A run that died without stamping its end.
    SessionRecord crashedRun(qint64 runPid, Instant started) const
    {
        SessionRecord r;
        r.state = QStringLiteral("running");
        r.pid = runPid;
        r.version = QStringLiteral("1.2.2");
        r.startedAt = started;
        // Equal to the start time, as for a run that died before its first update.
        r.updatedAt = started;
        return r;
    }
};

// Counts seconds from the Unix epoch, so at(500) is 1970-01-01T00:08:20Z.
Instant at(qint64 seconds) { return Instant(std::chrono::seconds(seconds)); }

} // namespace

class SessionMarkerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRunWritesRunningRecordAndEmptyList()
    {
        Fixture f;
        auto marker = f.marker();
        QVERIFY(f.startRun(*marker).isEmpty());
        QVERIFY(f.readFile("sessions_to_evaluate.json") == Json::array());
        const Json session = f.readFile("session.json");
        QVERIFY(session["state"] == "running");
        QVERIFY(session["pid"] == 4242);
        QVERIFY(session["version"] == "1.2.3");
        QVERIFY(session["build"] == "45");
        QVERIFY(session["activity"] == "idle");
        // Equal because the manual clock does not move during the start.
        QVERIFY(session["updated_at"] == session["started_at"]);
        // Both fields belong to an ended run and are left out, not written as null, while it is
        // running.
        QVERIFY(!session.contains("reason") && !session.contains("ended_at"));
        // Keys keep their order on disk.
        QVERIFY(session.begin().key() == std::string("state"));
    }

    void crashedRunIsHandedOnOnce()
    {
        Fixture f;
        // A record still in state running when a new run starts is what marks the earlier run as
        // crashed.
        f.writeFile(QDir(f.signals()).filePath("session.json"), QByteArray::fromStdString(f.crashedRun(7, at(1000)).toJson().dump()));
        auto marker = f.marker();
        const auto pending = f.startRun(*marker);
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].pid, 7);
        QVERIFY(pending[0].isRunning());

        // The same run already pending is not appended again.
        Json list = Json::array({f.crashedRun(7, at(1000)).toJson()});
        f.writeFile(QDir(f.signals()).filePath("sessions_to_evaluate.json"), QByteArray::fromStdString(list.dump()));
        // The first start replaced session.json with its own record, so the crashed run has to be
        // put back to meet its copy in the list.
        f.writeFile(QDir(f.signals()).filePath("session.json"), QByteArray::fromStdString(f.crashedRun(7, at(1000)).toJson().dump()));
        auto again = f.marker();
        QCOMPARE(f.startRun(*again).size(), 1);
        QVERIFY(f.readFile("sessions_to_evaluate.json").size() == 1u);
    }

    // The start waits for no disk: its two files are in place when it
    // returns, for a crash right after, and the worker makes them durable,
    // the list of earlier runs before this run's record.
    void theStartLeavesTheDiskToTheWorker()
    {
        Fixture f;
        f.writeFile(QDir(f.signals()).filePath("session.json"), QByteArray::fromStdString(f.crashedRun(7, at(1000)).toJson().dump()));
        auto marker = f.marker();
        marker->start("1.2.3", "45", f.signals(), f.stamps(), "com.korvel.app");
        QVERIFY(f.readFile("session.json")["pid"] == 4242);
        QVERIFY(f.readFile("sessions_to_evaluate.json").at(0)["pid"] == 7);
        // One job for the list and one for the record. They are run singly below to show their
        // order.
        QCOMPARE(f.writer->jobs.size(), 2);
        // Both files are deleted so that their return can only come from the held jobs.
        QVERIFY(QFile::remove(QDir(f.signals()).filePath("session.json")));
        QVERIFY(QFile::remove(QDir(f.signals()).filePath("sessions_to_evaluate.json")));
        f.writer->runNext();
        QVERIFY(f.exists("sessions_to_evaluate.json"));
        QVERIFY(!f.exists("session.json"));
        f.writer->runNext();
        QVERIFY(f.readFile("session.json")["pid"] == 4242);
        QVERIFY(f.readFile("sessions_to_evaluate.json").at(0)["pid"] == 7);
        // Counts all files in the directory, so a temporary file left behind by a write would show
        // up here.
        QCOMPARE(QDir(f.signals()).entryList(QDir::Files).size(), 2);
    }

    // The end stamp runs what waits on the worker first, then reaches the
    // disk before it returns; nothing posted before it lands after it.
    void theEndStampWaitsForTheWorker()
    {
        Fixture f;
        Json list = Json::array({f.crashedRun(1, at(100)).toJson()});
        f.writeFile(QDir(f.signals()).filePath("sessions_to_evaluate.json"), QByteArray::fromStdString(list.dump()));
        auto marker = f.marker();
        // Calls start() directly instead of startRun(), so its jobs are still waiting when the end
        // stamp comes.
        const auto pending = marker->start("1.2.3", "45", f.signals(), f.stamps(), "com.korvel.app");
        marker->acknowledge(pending);
        marker->setActivity(SessionActivity::downloading);
        QVERIFY(!f.writer->jobs.isEmpty());
        marker->stampEnded("quit:tray");
        QVERIFY(f.writer->jobs.isEmpty());
        QVERIFY(f.readFile("sessions_to_evaluate.json") == Json::array());
        const Json ended = f.readFile("session.json");
        QVERIFY(ended["state"] == "ended");
        // The activity was set while its write was still held, and the final record keeps it.
        QVERIFY(ended["activity"] == "downloading");
    }

    void keepsTheTenNewestPending()
    {
        Fixture f;
        Json list = Json::array();
        // Pids 1 to 10 start at 1001 to 1010. With the crashed run 11 at 2000 there are eleven,
        // one more than is kept.
        for (int i = 10; i >= 1; --i) // stored out of order
            list.push_back(f.crashedRun(i, at(1000 + i)).toJson());
        f.writeFile(QDir(f.signals()).filePath("sessions_to_evaluate.json"), QByteArray::fromStdString(list.dump()));
        f.writeFile(QDir(f.signals()).filePath("session.json"), QByteArray::fromStdString(f.crashedRun(11, at(2000)).toJson().dump()));
        auto marker = f.marker();
        const auto pending = f.startRun(*marker);
        QCOMPARE(pending.size(), 10);
        // Pid 1 has the oldest start and is dropped. The rest come back oldest first, from pid 2
        // to pid 11, whatever their order in the file.
        QCOMPARE(pending.first().pid, 2);
        QCOMPARE(pending.last().pid, 11);
        QVERIFY(f.readFile("sessions_to_evaluate.json").size() == 10u);
    }

    void unreadablePendingListReadsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("[{");
        QTest::newRow("not a list") << QByteArray("{}");
        // State, pid and start time are valid in this row and the next, so it is the wrong type of
        // an optional field alone that rejects the element.
        QTest::newRow("activity not text") << QByteArray(R"([{"state":"running","pid":1,"started_at":"2026-01-01T00:00:00Z","activity":3}])");
        QTest::newRow("reason not text") << QByteArray(R"([{"state":"ended","pid":1,"started_at":"2026-01-01T00:00:00Z","reason":[]}])");
    }
    void unreadablePendingListReadsEmpty()
    {
        QFETCH(QByteArray, content);
        Fixture f;
        f.writeFile(QDir(f.signals()).filePath("sessions_to_evaluate.json"), content);
        auto marker = f.marker();
        QVERIFY(f.startRun(*marker).isEmpty());
        // The start also rewrites the file as an empty list, so the bad content does not stay for
        // the next run.
        QVERIFY(f.readFile("sessions_to_evaluate.json") == Json::array());
    }

    void recordReading()
    {
        // Invalid elements are skipped; unknown activity texts read as idle.
        const auto idle = SessionRecord::fromJson(Json::parse(
            R"({"state":"running","pid":12.0,"started_at":"2026-01-01T01:00:00+01:00","activity":"postProcessing","version":5})"));
        QVERIFY(idle);
        QCOMPARE(idle->pid, 12);
        QCOMPARE(idle->activity, SessionActivity::idle);
        QCOMPARE(idle->version, QStringLiteral("5"));
        QCOMPARE(idle->startedAt, fromDateTime(QDateTime::fromString("2026-01-01T00:00:00Z", Qt::ISODate)));
        // A pid given as text or a start time that does not parse rejects the whole record, unlike
        // the fields above.
        QVERIFY(!SessionRecord::fromJson(Json::parse(R"({"state":"running","pid":"12","started_at":"2026-01-01T00:00:00Z"})")));
        QVERIFY(!SessionRecord::fromJson(Json::parse(R"({"state":"running","pid":12,"started_at":"yesterday"})")));
        QCOMPARE(sessionActivityFromWire("post_processing"), SessionActivity::postProcessing);
    }

    void nativeStamp_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<bool>("ended");
        // One known word has a trailing newline and the other has none, so both spellings of the
        // file are covered.
        QTest::newRow("shutdown") << QByteArray("shutdown\n") << true;
        QTest::newRow("installer") << QByteArray("installer") << true;
        QTest::newRow("other") << QByteArray("logoff") << false;
    }
    void nativeStamp()
    {
        QFETCH(QByteArray, word);
        QFETCH(bool, ended);
        Fixture f;
        f.writeFile(QDir(f.signals()).filePath("session.json"), QByteArray::fromStdString(f.crashedRun(77, at(1000)).toJson().dump()));
        // The name carries the application id and the pid of the run it belongs to; 77 matches the
        // record written above.
        const QString stamp = QDir(f.stamps()).filePath("com.korvel.app_session_end_77.txt");
        f.writeFile(stamp, word);
        const QDateTime stampTime = QDateTime::fromString("2026-03-04T05:06:07Z", Qt::ISODate);
        {
            QFile file(stamp);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(stampTime, QFileDevice::FileModificationTime));
        }
        auto marker = f.marker();
        const auto pending = f.startRun(*marker);
        QCOMPARE(pending.size(), 1);
        // The stamp is used up even when its word is not a known one and the run stays running.
        QVERIFY(!QFile::exists(stamp));
        // The run is handed on in either case; a known word only turns it from running into ended.
        QCOMPARE(pending[0].isRunning(), !ended);
        if (ended) {
            QCOMPARE(*pending[0].reason, QStringLiteral("session_end:") + QString::fromUtf8(word).trimmed());
            // The end time comes from the modification time of the stamp, not from the clock of
            // the run that reads it.
            QCOMPARE(*pending[0].endedAt, fromDateTime(stampTime));
        }
    }

    void sweepDeletesOnlyOldStampsAfterTwoMinutes()
    {
        Fixture f;
        const QString old = QDir(f.stamps()).filePath("com.korvel.app_session_end_5.txt");
        const QString fresh = QDir(f.stamps()).filePath("com.korvel.app_session_end_6.txt");
        const QString foreign = QDir(f.stamps()).filePath("other.app_session_end_5.txt");
        for (const QString& path : {old, fresh, foreign}) {
            f.writeFile(path, "shutdown");
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Eight days is past the limit and six days is not. The foreign file is also eight
            // days old, so only its different prefix can spare it.
            const auto age = path == fresh ? 6 * 86400 : 8 * 86400;
            // Ages are set against the manual clock, since the marker measures time with that
            // clock and not with the system's.
            QVERIFY(file.setFileTime(toUtcDateTime(f.clock->now()).addSecs(-age), QFileDevice::FileModificationTime));
        }
        auto marker = f.marker();
        f.startRun(*marker);
        // The old stamp outlives the start itself; the sweep waits for a timer that is due after
        // 120 seconds.
        QVERIFY(QFile::exists(old));
        f.timers->advance(120s);
        QVERIFY(!QFile::exists(old));
        QVERIFY(QFile::exists(fresh));
        QVERIFY(QFile::exists(foreign));
    }

    void heartbeatActivityAndEnd()
    {
        Fixture f;
        auto marker = f.marker();
        f.startRun(*marker);
        marker->startHeartbeat();
        // The second call must not add another timer; the count at the end of this test relies on
        // there being one heartbeat.
        marker->startHeartbeat();
        const Json started = f.readFile("session.json");
        f.timers->advance(300s);
        marker->waitUntilWritten();
        const Json beat = f.readFile("session.json");
        QVERIFY(beat["updated_at"] != started["updated_at"]);

        marker->setActivity(SessionActivity::postProcessing);
        marker->waitUntilWritten();
        QVERIFY(f.readFile("session.json")["activity"] == "post_processing");
        // The same activity again writes nothing.
        QFile::remove(QDir(f.signals()).filePath("session.json"));
        marker->setActivity(SessionActivity::postProcessing);
        marker->waitUntilWritten();
        QVERIFY(!QFile::exists(QDir(f.signals()).filePath("session.json")));

        marker->setBootTime(at(500));
        // The end stamp is on disk when it returns, and no update posted
        // before it lands after it.
        marker->setActivity(SessionActivity::downloading);
        marker->stampEnded("quit:tray");
        QVERIFY(f.readFile("session.json")["state"] == "ended");
        marker->waitUntilWritten();
        f.clock->advance(1s);
        // A later stamp does not replace the first: the reason read below is still quit:tray.
        marker->stampEnded("update");
        const Json ended = f.readFile("session.json");
        QVERIFY(ended["state"] == "ended");
        QVERIFY(ended["reason"] == "quit:tray");
        // at(500) is 8 minutes and 20 seconds after the epoch.
        QVERIFY(ended["boot_at"] == "1970-01-01T00:08:20.000Z");
        QVERIFY(ended.contains("ended_at"));
        // The heartbeat stops at its first tick after the end.
        const size_t timersBefore = f.timers->pendingCount();
        f.timers->advance(300s);
        // Exactly one timer fewer: the heartbeat fired and was not set again. The file is
        // unchanged too, so that last tick wrote nothing.
        QCOMPARE(f.timers->pendingCount(), timersBefore - 1);
        QVERIFY(f.readFile("session.json") == ended);
    }

    void nothingHappensBeforeStart()
    {
        Fixture f;
        auto marker = f.marker();
        // Before start() the marker has no directories to write to, so these calls must do
        // nothing. The last check makes sure that not even the directory is created.
        marker->stampEnded("bridge");
        marker->touch();
        QVERIFY(!marker->current());
        QVERIFY(marker->readPending().isEmpty());
        QVERIFY(!QDir(f.signals()).exists());
    }

    void acknowledgeRemovesOnlyGivenRuns()
    {
        Fixture f;
        Json list = Json::array({f.crashedRun(1, at(100)).toJson(), f.crashedRun(2, at(200)).toJson()});
        f.writeFile(QDir(f.signals()).filePath("sessions_to_evaluate.json"), QByteArray::fromStdString(list.dump()));
        auto marker = f.marker();
        const auto pending = f.startRun(*marker);
        // Runs are matched by pid and start time together: the second argument has pid 2 but
        // starts at 201 instead of 200, so the stored run 2 stays.
        marker->acknowledge({pending[0], f.crashedRun(2, at(201))});
        marker->waitUntilWritten();
        const auto left = marker->readPending();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].pid, 2);
        // Two in a row both hold, however the worker takes them.
        list.push_back(f.crashedRun(3, at(300)).toJson());
        f.writeFile(QDir(f.signals()).filePath("sessions_to_evaluate.json"), QByteArray::fromStdString(list.dump()));
        // Otherwise the record of the first marker, still in state running, would be handed on as
        // a fourth run.
        QVERIFY(QFile::remove(QDir(f.signals()).filePath("session.json")));
        auto next = f.marker();
        const auto three = f.startRun(*next);
        QCOMPARE(three.size(), 3);
        next->acknowledge({three[0]});
        // Follows without draining the worker, so it has to build on the removal before it.
        // Working from an older list would bring pid 1 back.
        next->acknowledge({three[2]});
        next->waitUntilWritten();
        QCOMPARE(next->readPending().size(), 1);
        QCOMPARE(next->readPending()[0].pid, 2);
    }

    void quitReasons_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("reason");
        QTest::newRow("tray") << "tray menu" << "quit:tray";
        QTest::newRow("cmd q") << "macOS Cmd+Q" << "quit:cmd_q";
        QTest::newRow("keyboard") << "Keyboard shortcut" << "quit:keyboard";
        QTest::newRow("window") << "main window close" << "quit:window";
        // A source without a fixed name is lowercased, and each run of other characters becomes
        // one underscore: the two blanks give one, and the final exclamation mark gives the one at
        // the end.
        QTest::newRow("slug") << "Update  banner!" << "quit:update_banner_";
    }
    void quitReasons()
    {
        QFETCH(QString, source);
        QFETCH(QString, reason);
        QCOMPARE(SessionMarker::quitStampReason(source), reason);
    }

    void bootTimeLiesInThePast()
    {
        // Uses the real clock, because the boot time comes from the system and can only be
        // compared with real time.
        SystemClock clock;
        const auto boot = SessionMarker::systemBootTime(clock);
        QVERIFY(boot);
        QVERIFY(*boot < clock.now());
    }
};

KORVEL_TEST_CLASS(SessionMarkerTest);
#include "tst_session_marker.moc"
