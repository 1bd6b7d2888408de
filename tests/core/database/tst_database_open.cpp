/*
 * Checks how a database file is opened, refused, replaced and closed, and how the worker thread
 * takes and finishes calls. Constructing AppDatabase reports no error even for a bad file; the
 * failure comes out of the first job, so the tests send statements through runDatabaseJob and
 * compare SQLite result codes: 5 for busy, 11 for corrupt, 14 for cannot open and 26 for not a
 * database. The worker tests use DatabaseWorker directly. One test forks a child process and kills
 * it, so this code needs a POSIX system.
 */
#include "database_test_support.h"

#include "core/database/database_errors.h"
#include "core/database/database_file_locator.h"
#include "core/database/database_worker.h"
#include "core/database/sqlite_connection.h"
#include "core/platform/thread_priority.h"
#include "support/test_registry.h"
#include "support/unprivileged_rerun.h"

#include <QFile>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace korvel;
using namespace korvel::testing;
using korvel::test::waitTask;

namespace {
// The primary SQLite code a first statement on the file fails with.
int openFailureCode(const QString& path)
{
    AppDatabase db(path);
    // Only SQLite errors are turned into a code; other exceptions pass through to the test. A
    // result of 0 means that the statement went through.
    try {
        runDatabaseJob(db, [](DatabaseSession& s) { return readSetting(s, QStringLiteral("k")); });
    } catch (const SqliteException& e) {
        return e.primaryCode();
    }
    return 0;
}

// The child's side of the killed-writer test: commits one row, then keeps
// writing inside a transaction it never commits, and says so once it is in it.
[[noreturn]] void writeUntilKilled(const QString& path, int readyFd)
{
    auto c = SqliteConnection::open(path, SqliteConnection::Mode::readWrite);
    c->select(QStringLiteral("PRAGMA journal_mode = WAL"));
    c->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    c->execute(QStringLiteral("CREATE TABLE crash_probe (id INTEGER PRIMARY KEY, payload BLOB)"));
    // Outside a transaction SQLite commits each statement by itself, so this is the one row the
    // parent must find later.
    c->execute(QStringLiteral("INSERT INTO crash_probe (payload) VALUES (randomblob(100))"));
    c->execute(QStringLiteral("BEGIN"));
    // Bounded, so that a parent that died first leaves no writer behind.
    for (int i = 0; i < 5000; ++i) {
        // By the time of the signal 501 rows of 4000 bytes are written, about 2 MB, so uncommitted
        // pages may already have reached the WAL file.
        c->execute(QStringLiteral("INSERT INTO crash_probe (payload) VALUES (randomblob(4000))"));
        // The child leaves only through _exit, which skips destructors and exit handlers, so it
        // never closes the database cleanly or runs the parent's test cleanup.
        if (i == 500 && ::write(readyFd, "x", 1) != 1)
            ::_exit(2);
    }
    ::_exit(3);
}
} // namespace

class DatabaseOpenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createsCompleteFileWithPragmas()
    {
        QTemporaryDir dir;
        AppDatabase db(QDir(dir.path()).filePath(QStringLiteral("k.db")));
        // Settings such as foreign_keys and busy_timeout belong to a connection, not to the file,
        // so they have to be read inside the session. Synchronous 1 is NORMAL, and the two zeros
        // at the end come from rows that a new file must already hold.
        const auto pragmas = runDatabaseJob(db, [](DatabaseSession& s) {
            auto& c = s.connection();
            return QStringList{c.scalar(QStringLiteral("PRAGMA journal_mode")).toText(), c.scalar(QStringLiteral("PRAGMA locking_mode")).toText(),
                               c.scalar(QStringLiteral("PRAGMA foreign_keys")).toText(), c.scalar(QStringLiteral("PRAGMA busy_timeout")).toText(),
                               c.scalar(QStringLiteral("PRAGMA user_version")).toText(), c.scalar(QStringLiteral("PRAGMA synchronous")).toText(),
                               c.scalar(QStringLiteral("SELECT revision FROM vault_capacity_locks WHERE id = 1")).toText(),
                               c.scalar(QStringLiteral("SELECT membership FROM download_history_revisions WHERE id = 1")).toText()};
        });
        QCOMPARE(pragmas, (QStringList{"wal", "exclusive", "1", "5000", QString::number(AppDatabase::kSchemaVersion), "1", "0", "0"}));
    }

    void badFilesFailAndStayUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("code");
        QTest::newRow("not sqlite") << QByteArray("this is a text file, not a database\n").repeated(200) << 26;
        QByteArray truncated;
        {
            // An SQLite file header is exactly 100 bytes. The cut file therefore still looks like
            // a database but lacks the pages its header describes, which gives 11 and not 26.
            QTemporaryDir dir;
            const QString fresh = createFreshFile(dir.path());
            truncated = readFile(fresh).left(100);
        }
        QTest::newRow("truncated") << truncated << 11;
    }

    void badFilesFailAndStayUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("k.db"));
        writeFile(path, content);
        QCOMPARE(openFailureCode(path), code);
        // The AppDatabase is already destroyed here, so the comparison covers closing the file as
        // well as trying to open it.
        QCOMPARE(readFile(path), content);
    }

    // A damaged file is named for what it is, kept beside under a new name,
    // and a new database at the current version takes its place.
    void aDamagedFileIsSetAsideForANewOne_data() { badFilesFailAndStayUntouched_data(); }
    void aDamagedFileIsSetAsideForANewOne()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("k.db"));
        writeFile(path, content);
        AppDatabase db(path);
        // Stays empty until the value callback runs; "none" then means that the watch read the
        // database and found no such setting.
        std::optional<QString> watched;
        int watchFailures = 0;
        // The watch is the first to touch the file, so its first read meets the damage and goes to
        // the error callback. It stays registered, which lets it deliver a value later.
        const auto watch = db.watch<std::optional<QString>>(
            TableSet{QStringLiteral("app_settings")}, [](DatabaseSession& s) { return readSetting(s, QStringLiteral("w")); },
            [&](const std::optional<QString>& value) { watched = value.value_or(QStringLiteral("none")); },
            [&](std::exception_ptr) { ++watchFailures; });
        QTRY_COMPARE(watchFailures, 1);
        // checkOpen returns the damage as a value instead of throwing, and returns nothing for a
        // sound file.
        const std::optional<DatabaseDamage> damage = waitTask(db.checkOpen());
        QVERIFY(damage);
        QCOMPARE(damage->code, code);
        QCOMPARE(damage->file, path);

        // Returns the new path of the damaged file. The same AppDatabase object goes on with the
        // fresh file; nobody has to build another one.
        const QString kept = waitTask(db.setAsideAndStartFresh());
        QVERIFY2(QFileInfo(kept).fileName().startsWith(QStringLiteral("k.db.damaged-")), qPrintable(kept));
        QCOMPARE(readFile(kept), content);
        QVERIFY(!waitTask(db.checkOpen()));
        QCOMPARE(db.openedVersion(), AppDatabase::kSchemaVersion);
        // A watch that met the damaged file reads the new one.
        QTRY_COMPARE(watched, std::optional<QString>(QStringLiteral("none")));
        runDatabaseJob(db, [](DatabaseSession& s) {
            writeSetting(s, QStringLiteral("k"), QStringLiteral("v"));
            return 0;
        });
        QCOMPARE(runDatabaseJob(db, [](DatabaseSession& s) { return readSetting(s, QStringLiteral("k")); }),
                 std::optional<QString>(QStringLiteral("v")));
        // A sound database is never set aside.
        QVERIFY_THROWS_EXCEPTION(DatabaseStateError, waitTask(db.setAsideAndStartFresh()));
    }

    void failedOpenIsFinal()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("k.db"));
        writeFile(path, QByteArray("garbage").repeated(1000));
        AppDatabase db(path);
        // Both jobs go to the same AppDatabase, and the second must fail with the same kind of
        // error as the first.
        for (int attempt = 0; attempt < 2; ++attempt)
            QVERIFY_THROWS_EXCEPTION(SqliteException, runDatabaseJob(db, [](DatabaseSession& s) { return readSetting(s, QStringLiteral("k")); }));
    }

    // A file held by another process fails the open with SQLITE_BUSY, but
    // only for now: once it is let go, the same database opens.
    void busyOpenIsRetriedLater()
    {
        QTemporaryDir dir;
        const QString path = createFreshFile(dir.path());
        auto holder = SqliteConnection::open(path, SqliteConnection::Mode::readWrite);
        // In WAL mode BEGIN EXCLUSIVE alone still lets readers in; exclusive locking mode is what
        // shuts out other connections.
        holder->select(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        holder->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        // The short timeout makes the open give up after about 50 ms instead of the usual 5000.
        AppDatabase db(path, std::chrono::milliseconds(50));
        const auto read = [](DatabaseSession& s) { return readSetting(s, QStringLiteral("k")); };
        try {
            runDatabaseJob(db, read);
            QFAIL("the open went through a held file");
        } catch (const SqliteException& e) {
            QCOMPARE(e.primaryCode(), 5);
        }
        holder->execute(QStringLiteral("ROLLBACK"));
        // In exclusive locking mode SQLite keeps its file lock after a transaction ends, so the
        // rollback is not enough and the connection has to be closed.
        holder.reset();
        // An empty result is the success case: the file opened and the setting does not exist.
        QCOMPARE(runDatabaseJob(db, read), std::optional<QString>());
        QCOMPARE(db.openedVersion(), AppDatabase::kSchemaVersion);
    }

    // A writer killed in the middle of a transaction leaves a file that opens
    // whole: what it committed is there, what it had not committed is not.
    void writerKilledMidTransactionLeavesSoundFile()
    {
        QTemporaryDir dir;
        const QString path = createFreshFile(dir.path());
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        // The child gets only the calling thread, so it works with a plain connection of its own
        // and no database worker.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            writeUntilKilled(path, ready[1]);
            ::_exit(1);
        }
        ::close(ready[1]);
        char signal = 0;
        // Blocks until the child is inside its transaction. The parent has closed its own write
        // end, so if the child dies early this returns 0 instead of waiting for ever.
        const bool midTransaction = ::read(ready[0], &signal, 1) == 1;
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child to be gone also ensures that its file locks are released before
        // the database is opened below.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(midTransaction);
        // Had the child ended by itself with code 2 or 3, the test would not have shown a kill
        // during a write.
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        AppDatabase db(path);
        const auto check = runDatabaseJob(db, [](DatabaseSession& s) {
            auto& c = s.connection();
            return QStringList{c.scalar(QStringLiteral("PRAGMA integrity_check")).toText(),
                               c.scalar(QStringLiteral("SELECT count(*) FROM crash_probe")).toText()};
        });
        // The count is 1 although more than 500 rows had been inserted: without a commit they are
        // ignored when the file is next opened.
        QCOMPARE(check, (QStringList{"ok", "1"}));
    }

    void readOnlyFolderCannotOpen()
    {
        // Root is not bound by permission bits and could create the file anyway, so the test has
        // to run as an ordinary user.
        KORVEL_RUN_UNPRIVILEGED();
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("ro"));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY(!QFileInfo(folder).isWritable());
        QCOMPARE(openFailureCode(QDir(folder).filePath(QStringLiteral("k.db"))), 14);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void missingFolderCannotOpen()
    {
        QTemporaryDir dir;
        // Opening does not create missing parent folders, and the failed attempt must not leave
        // one behind.
        QCOMPARE(openFailureCode(QDir(dir.path()).filePath(QStringLiteral("gone/k.db"))), 14);
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("gone"))));
    }

    void stoppedWorkerFailsCallsAtOnce()
    {
        DatabaseWorker worker;
        // The lambda captures nothing; the worker is passed by reference and must outlive the
        // task, while the value is copied into the job.
        const auto callWith = [](DatabaseWorker& on, int value) -> QCoro::Task<int> {
            co_return co_await on.call([value] { return value; });
        };
        QCOMPARE(QCoro::waitFor(callWith(worker, 7)), 7);
        worker.stop();
        // After stop, post refuses with false and call throws, so a caller is never left waiting
        // for an answer that cannot come.
        QVERIFY(!worker.post([] { }));
        try {
            test::waitTask(callWith(worker, 8));
            QFAIL("a stopped worker ran a call");
        } catch (const DatabaseStateError& e) {
            QCOMPARE(e.code(), QStringLiteral("database_closed"));
        }
    }

    // The worker reads long histories at start: it runs below the thread
    // that made it, which keeps its own priority.
    void workerRunsBelowItsCaller()
    {
        const int callerNiceness = ThreadPriority::currentNiceness();
        DatabaseWorker worker;
        const auto niceness = [](DatabaseWorker& on) -> QCoro::Task<int> {
            co_return co_await on.call([] { return ThreadPriority::currentNiceness(); });
        };
#ifdef Q_OS_LINUX
        // A higher niceness means a lower priority. The worker starts with its caller's value and
        // is only ever moved up, so a caller already above backgroundNiceness passes its own value
        // on.
        QCOMPARE(QCoro::waitFor(niceness(worker)), std::max(callerNiceness, ThreadPriority::backgroundNiceness));
#endif
        QCOMPARE(ThreadPriority::currentNiceness(), callerNiceness);
    }

    // An answer still queued when the worker stops reaches its coroutine
    // before stop() returns: no event loop may run after it.
    void stoppingHandsOverTheAnswersStillQueued()
    {
        DatabaseWorker worker;
        std::optional<int> answer;
        // The captured references live in the lambda object, not in the coroutine, so awaitCall
        // must stay alive until the answer has arrived.
        const auto awaitCall = [&worker, &answer]() -> QCoro::Task<> {
            auto call = worker.call([] { return 7; });
            answer = co_await std::move(call);
        };
        auto task = awaitCall();
        // The coroutine has run up to its co_await. The answer comes back through this thread's
        // event loop, which has not run, so nothing can have been stored yet.
        QVERIFY(!answer);
        worker.stop();
        QCOMPARE(answer, std::optional<int>(7));
    }

    // Posters on several threads while the worker stops: every job it took
    // runs, and none is lost behind the quit.
    void postsRacingStopEitherRunOrAreRefused()
    {
        constexpr int kThreads = 4;
        constexpr int kJobs = 200;
        DatabaseWorker worker;
        std::atomic<int> accepted = 0;
        std::atomic<int> ran = 0;
        std::vector<std::thread> posters;
        for (int t = 0; t < kThreads; ++t) {
            posters.emplace_back([&] {
                for (int i = 0; i < kJobs; ++i) {
                    // The count goes up only after post returns, so a job may have run before it
                    // is counted. The two numbers can be compared only once everything has
                    // finished.
                    if (worker.post([&ran] { ++ran; }))
                        ++accepted;
                }
            });
        }
        // The stop comes after at least 200 of the 800 posts were taken, so that it can fall among
        // the remaining ones.
        QTRY_VERIFY(accepted.load() >= kThreads * kJobs / 4);
        worker.stop();
        // The threads may still be posting to the stopped worker, so they are joined before it is
        // destroyed.
        for (auto& poster : posters)
            poster.join();
        // Equal counts mean that no accepted job was lost and no refused one ran.
        QCOMPARE(ran.load(), accepted.load());
    }

    void closedDatabaseRefusesStatements()
    {
        QTemporaryDir dir;
        AppDatabase db(QDir(dir.path()).filePath(QStringLiteral("k.db")));
        // No job has run yet, so this closes a database that was never used; a later job must be
        // refused and not open the file after all.
        QCoro::waitFor(db.close());
        QVERIFY_THROWS_EXCEPTION(DatabaseStateError, runDatabaseJob(db, [](DatabaseSession& s) { return readSetting(s, QStringLiteral("k")); }));
    }
};

KORVEL_TEST_CLASS(DatabaseOpenTest);
#include "tst_database_open.moc"
