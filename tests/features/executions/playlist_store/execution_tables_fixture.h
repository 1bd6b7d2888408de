/*
 * Gives a test one execution database file and shortcuts for putting its sessions, items and
 * downloads into chosen states. A test calls open() first, builds rows through accept() or
 * prepared(), then bends them with direct SQL, and ends with close(). Helpers that take an
 * execution id default to e1, so a test with one execution need not name it. The repository and
 * the database share one connection source and one manual clock, so stored times move when the
 * test moves the clock.
 */
#pragma once

#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "support/database_job.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace korvel::test {

// A real execution database in a temporary folder on a clock that moves only
// when told, with the small writes and reads the execution tests set up and
// check rows with.
class ExecutionTablesFixture {
public:
    using ItemState = PlaylistExecutionItemState;

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<PlaylistExecutionRepository> repo;

    // Starts from nothing each time: the file left by an earlier open() is removed before the
    // database is created, and the clock goes back to the starting time of a new ManualClock.
    void open()
    {
        const QString file = QDir(m_dir.path()).filePath(QStringLiteral("executions.db"));
        QFile::remove(file);
        clock->set(ManualClock().now());
        db = std::make_shared<AppDatabase>([file] { return file; }, clock);
        repo = std::make_shared<PlaylistExecutionRepository>(db);
    }
    // The repository goes first because it holds the database. Closing is waited for, and after it
    // the pointers are null until the next open().
    void close()
    {
        repo.reset();
        QCoro::waitFor(db->close());
        db.reset();
    }

    void sql(const QString& statement, const SqlArgs& args = {})
    {
        // Announced like the application's own writes, so watches answer again.
        runDatabaseJob(*db, [statement, args](DatabaseSession& s) {
            s.connection().execute(statement, args);
            // Both tables are announced whatever the statement touched, so a write to just one of
            // them also wakes watches of the other.
            s.connection().announce(QStringLiteral("playlist_execution_sessions"), TableChange::update);
            s.connection().announce(QStringLiteral("playlist_execution_items"), TableChange::update);
            return 0;
        });
    }
    SqlValue scalar(const QString& statement, const SqlArgs& args = {})
    {
        return runDatabaseJob(*db, [statement, args](DatabaseSession& s) { return s.connection().scalar(statement, args); });
    }
    QString sessionColumn(const QString& column, const QString& id = QStringLiteral("e1"))
    {
        // A column name cannot be a bound parameter, so it is spliced into the text; the id is
        // bound.
        return scalar(QStringLiteral("SELECT %1 FROM playlist_execution_sessions WHERE id = ?").arg(column), {id}).toText();
    }
    SqlValue itemColumn(const QString& column, const QString& videoId, const QString& id = QStringLiteral("e1"))
    {
        return scalar(QStringLiteral("SELECT %1 FROM playlist_execution_items WHERE execution_id = ? AND video_id = ?")
                          .arg(column),
                      {id, videoId});
    }
    QString itemState(const QString& videoId, const QString& id = QStringLiteral("e1"))
    {
        return itemColumn(QStringLiteral("state"), videoId, id).toText();
    }
    // Returns the new row's id, for use with link(). The status is the one value that varies.
    qint64 download(const QString& status)
    {
        return runDatabaseJob(*db, [status](DatabaseSession& s) {
            return s.connection().insert(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status,"
                                                        " download_method) VALUES ('https://example.com/v', 'v.mp4',"
                                                        " '/media', ?, 'ytdlp')"),
                                         {status});
        });
    }
    static QList<PlaylistExecutionItemSeed> seeds(int count)
    {
        QList<PlaylistExecutionItemSeed> out;
        for (int i = 0; i < count; ++i)
            out << PlaylistExecutionItemSeed{QStringLiteral("v%1").arg(i),
                                             QStringLiteral("https://www.youtube.com/watch?v=v%1").arg(i), i};
        return out;
    }
    // Selects v0 and v1 whatever number of items prepared() creates later.
    PlaylistExecutionCommand command(const QString& id = QStringLiteral("e1")) const
    {
        PlaylistExecutionCommand c;
        c.executionId = id;
        c.sourcePlaylistId = QStringLiteral("PL1");
        c.sourceUrl = QStringLiteral("https://www.youtube.com/playlist?list=PL1");
        c.title = QStringLiteral("Mix");
        c.selectedVideoIds = {QStringLiteral("v0"), QStringLiteral("v1")};
        c.defaultPresetJson = QStringLiteral("{\"maxResolution\": 720}");
        return c;
    }
    void accept(const QString& id = QStringLiteral("e1")) { waitTask(repo->accept(command(id))); }
    // An execution past enumeration with one item per state, at positions 0, 1, ...
    void prepared(const QList<ItemState>& states, const QString& id = QStringLiteral("e1"))
    {
        accept(id);
        // A failed QVERIFY returns from this helper alone; the calling test runs on.
        QVERIFY(waitTask(repo->materializeItems(id, seeds(int(states.size())), 0)));
        // Positions match the list: {queued, failed} leaves v0 queued and v1 failed.
        for (int i = 0; i < states.size(); ++i)
            sql(QStringLiteral("UPDATE playlist_execution_items SET state = ? WHERE execution_id = ? AND position = ?"),
                {toWireName(states[i]), id, i});
    }
    // Writes the state column alone, so related columns keep what they held.
    void setSessionState(PlaylistExecutionState state, const QString& id = QStringLiteral("e1"))
    {
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = ? WHERE id = ?"), {toWireName(state), id});
    }
    // Needs at least one id, since the first becomes download_id. Ids 5 and 7 give download_id 5
    // and the list [5,7].
    void link(const QString& videoId, const QList<qint64>& ids, const QString& id = QStringLiteral("e1"))
    {
        QStringList texts;
        for (const qint64 d : ids)
            texts << QString::number(d);
        sql(QStringLiteral("UPDATE playlist_execution_items SET download_id = ?, download_ids_json = ?"
                           " WHERE execution_id = ? AND video_id = ?"),
            {ids.first(), QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']'), id, videoId});
    }

private:
    QTemporaryDir m_dir;
};

} // namespace korvel::test
