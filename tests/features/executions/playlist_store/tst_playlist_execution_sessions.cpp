/*
 * Checks that an in-memory list of playlist executions keeps up with the database table beneath
 * it. The tests write rows with plain SQL through the same AppDatabase the list was built on, then
 * poll with QTRY_COMPARE, because the list catches up only once the event loop runs. Counts of the
 * changed signal show that one real change is announced once and an identical rewrite not at all.
 * Each test starts with an empty database file.
 */
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/executions/data/playlist_store/playlist_execution_sessions.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

class PlaylistExecutionSessionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with the list under test, which is a local of each test and so is gone before cleanup
    // closes the database.
    std::shared_ptr<AppDatabase> m_db;

    // Takes both arguments by value: a coroutine keeps its own copies of them, so they stay valid
    // while it is suspended.
    static QCoro::Task<qint64> writeOn(std::shared_ptr<AppDatabase> db, std::function<qint64(DatabaseSession&)> job)
    {
        co_return co_await db->run(std::move(job));
    }

    // Tagged as an update even when insert sends a new row through it; the list picks such rows up
    // all the same.
    void write(const QString& sql, const SqlArgs& args)
    {
        waitTask(writeOn(m_db, [sql, args](DatabaseSession& s) {
            return s.connection().write(TableChange::update, QStringLiteral("playlist_execution_sessions"), sql, args);
        }));
    }

    // createdAt fills both timestamps and decides the place in the list, where the higher value
    // comes first.
    void insert(const QString& id, const QString& state, qint64 createdAt)
    {
        write(QStringLiteral("INSERT INTO playlist_execution_sessions (id, source_url, title, state, selection_mode,"
                             " default_preset_json, history_projection, source_playlist_id, created_at, updated_at)"
                             " VALUES (?, 'https://example.com/list', ?, ?, 'all', '{}', 'group', 'PLx', ?, ?)"),
              {id, QStringLiteral("Execution ") + id, state, createdAt, createdAt});
    }

private Q_SLOTS:
    void init() { m_db = std::make_shared<AppDatabase>(QDir(m_dir.path()).filePath(QStringLiteral("executions.db"))); }
    // The order matters: the database is closed before its file is removed. The directory outlives
    // the single test, so a file left behind would carry its rows into the next one.
    void cleanup()
    {
        QCoro::waitFor(m_db->close());
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("executions.db")));
    }

    void followsTheStoredExecutionsNewestFirst()
    {
        PlaylistExecutionSessions sessions(m_db);
        QSignalSpy changed(&sessions, &PlaylistExecutionSessions::changed);
        insert(QStringLiteral("older"), QStringLiteral("active"), 1'700'000'000);
        QTRY_COMPARE(sessions.sessions().size(), 1);
        // This reference is used only up to the next insert, as a refresh may replace the element
        // it points to.
        const PlaylistExecutionSession& first = sessions.sessions().first();
        QCOMPARE(first.id, QStringLiteral("older"));
        QCOMPARE(first.title, QStringLiteral("Execution older"));
        QCOMPARE(first.state, PlaylistExecutionState::active);
        QCOMPARE(first.sourcePlaylistId, std::optional(QStringLiteral("PLx")));

        insert(QStringLiteral("newer"), QStringLiteral("queueing"), 1'700'000'100);
        QTRY_COMPARE(sessions.sessions().size(), 2);
        QCOMPARE(sessions.sessions().first().id, QStringLiteral("newer"));

        // Counting from here leaves out the signals of the two inserts, so exactly one more must
        // come from the update.
        const qsizetype before = changed.count();
        write(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'completed' WHERE id = 'older'"), {});
        QTRY_COMPARE(sessions.sessions().last().state, PlaylistExecutionState::completed);
        QCOMPARE(changed.count(), before + 1);
    }

    void removingARecordDropsItsExecution()
    {
        insert(QStringLiteral("kept"), QStringLiteral("completed"), 1'700'000'000);
        insert(QStringLiteral("gone"), QStringLiteral("failed"), 1'700'000'100);
        // Built after the inserts, so the list also has to load rows that were there before it.
        PlaylistExecutionSessions sessions(m_db);
        QTRY_COMPARE(sessions.sessions().size(), 2);
        QVERIFY(waitTask(sessions.remove(QStringLiteral("gone"))));
        QTRY_COMPARE(sessions.sessions().size(), 1);
        QCOMPARE(sessions.sessions().first().id, QStringLiteral("kept"));
        QCoro::waitFor(m_db->close());
        // With the database closed, remove must finish and report false. The cleanup that follows
        // then closes the same database a second time.
        QVERIFY(!waitTask(sessions.remove(QStringLiteral("kept"))));
    }

    void rewriteWithoutChangeStaysQuiet()
    {
        insert(QStringLiteral("one"), QStringLiteral("active"), 1'700'000'000);
        PlaylistExecutionSessions sessions(m_db);
        QTRY_COMPARE(sessions.sessions().size(), 1);
        // Attached only after the first load has arrived, so that load is not counted below.
        QSignalSpy changed(&sessions, &PlaylistExecutionSessions::changed);
        write(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'active' WHERE id = 'one'"), {});
        // A later real change arrives alone: the identical read before it said nothing.
        write(QStringLiteral("UPDATE playlist_execution_sessions SET title = 'Renamed' WHERE id = 'one'"), {});
        QTRY_COMPARE(sessions.sessions().first().title, QStringLiteral("Renamed"));
        QCOMPARE(changed.count(), 1);
    }
};

KORVEL_TEST_CLASS(PlaylistExecutionSessionsTest);
#include "tst_playlist_execution_sessions.moc"
