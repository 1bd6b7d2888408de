/*
 * Gives a test its own database file in a temporary directory, with helpers that add execution and
 * download rows and read single columns back. Row helpers start from default columns, let the
 * caller's extras replace or extend them, and send the insert with its table name so watches can
 * wake. The clock is shared with the database, so a test that advances it also moves the time the
 * database sees. Closing the database is waited for before the directory goes away.
 */
#pragma once

#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "support/database_job.h"
#include "support/manual_clock.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

namespace korvel::test {

using Columns = std::vector<std::pair<QString, SqlValue>>;

// The execution tables in a real database file, with rows written the way
// the tests need them and a clock that moves only when told.
class ExecutionTables final {
    // Declared first because members are destroyed in reverse order: the database and clock are
    // released before the directory is removed.
    QTemporaryDir m_dir;

public:
    // Without an argument, each object gets a clock of its own; pass one in to share it.
    explicit ExecutionTables(std::shared_ptr<ManualClock> givenClock = std::make_shared<ManualClock>())
        : clock(std::move(givenClock))
    {
        const QString file = QDir(m_dir.path()).filePath(QStringLiteral("executions.db"));
        // The path is captured by value, since the database keeps the function after this
        // constructor has returned.
        db = std::make_shared<AppDatabase>([file] { return file; }, clock);
    }
    ~ExecutionTables() { waitTask(db->close()); }

    // Drops the fraction of a second, so the result can be compared with columns that hold whole
    // seconds.
    QDateTime now() const { return QDateTime::fromSecsSinceEpoch(toSecondsSinceEpoch(clock->now())); }

    // Passes neither a table name nor a kind of change to the connection; use write when a watch
    // has to notice the statement.
    void sql(const QString& statement, const SqlArgs& args = {})
    {
        runDatabaseJob(*db, [statement, args](DatabaseSession& s) { return s.connection().execute(statement, args); });
    }
    // A write that wakes the watches of its table.
    void write(const QString& table, const QString& statement, const SqlArgs& args = {},
               TableChange change = TableChange::update)
    {
        runDatabaseJob(*db, [table, statement, args, change](DatabaseSession& s) {
            return s.connection().write(change, table, statement, args);
        });
    }
    SqlValue scalar(const QString& statement, const SqlArgs& args = {})
    {
        return runDatabaseJob(*db, [statement, args](DatabaseSession& s) { return s.connection().scalar(statement, args); });
    }
    // The column goes into the statement text because SQL cannot bind a name, so pass a plain
    // column name. The row is found by video id alone: if two executions hold the same video, the
    // result is not tied to either one.
    QString item(const QString& column, const QString& videoId)
    {
        return scalar(QStringLiteral("SELECT %1 FROM playlist_execution_items WHERE video_id = ?").arg(column), {videoId})
            .toText();
    }
    // Keeps the raw value, for checks on null or on a number.
    SqlValue itemValue(const QString& column, const QString& videoId)
    {
        return scalar(QStringLiteral("SELECT %1 FROM playlist_execution_items WHERE video_id = ?").arg(column), {videoId});
    }
    QString session(const QString& column, const QString& id = QStringLiteral("e1"))
    {
        return scalar(QStringLiteral("SELECT %1 FROM playlist_execution_sessions WHERE id = ?").arg(column), {id}).toText();
    }
    SqlValue sessionValue(const QString& column, const QString& id = QStringLiteral("e1"))
    {
        return scalar(QStringLiteral("SELECT %1 FROM playlist_execution_sessions WHERE id = ?").arg(column), {id});
    }
    // An extra entry overrides a default of the same name or adds a column. For id "x", the
    // defaults give title "Title x" and submission id "sub-x".
    void addSession(const QString& id, const QString& state = QStringLiteral("active"), Columns extra = {})
    {
        Columns columns{{QStringLiteral("id"), id},
                        {QStringLiteral("source_url"), QStringLiteral("https://www.youtube.com/playlist?list=PL1")},
                        {QStringLiteral("title"), QStringLiteral("Title ") + id},
                        {QStringLiteral("state"), state},
                        {QStringLiteral("selection_mode"), QStringLiteral("explicit")},
                        {QStringLiteral("default_preset_json"), QStringLiteral("{}")},
                        {QStringLiteral("submission_id"), QStringLiteral("sub-") + id}};
        insert(QStringLiteral("playlist_execution_sessions"), merged(std::move(columns), std::move(extra)));
    }
    // The canonical URL is built from the video id; pass it in the extras when a test needs
    // another one.
    void addItem(const QString& execution, const QString& videoId, int position, const QString& state,
                 Columns extra = {})
    {
        Columns columns{{QStringLiteral("execution_id"), execution},
                        {QStringLiteral("video_id"), videoId},
                        {QStringLiteral("canonical_url"), QStringLiteral("https://www.youtube.com/watch?v=") + videoId},
                        {QStringLiteral("position"), position},
                        {QStringLiteral("state"), state}};
        insert(QStringLiteral("playlist_execution_items"), merged(std::move(columns), std::move(extra)));
    }
    // Returns the id of the new row, which a test can then store as an item's download_id.
    qint64 addDownload(const QString& status, qint64 bytes = 0, const SqlValue& errorMessage = {})
    {
        return runDatabaseJob(*db, [status, bytes, errorMessage](DatabaseSession& s) {
            return s.connection().insert(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status,"
                                                        " download_method, downloaded_bytes, speed, temp_dir_path,"
                                                        " error_message) VALUES ('https://example.com/v', 'v.mp4',"
                                                        " '/media', ?, 'ytdlp', ?, 500, '/tmp/x', ?)"),
                                         {status, bytes, errorMessage});
        });
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<AppDatabase> db;

private:
    // A name already present keeps its place and takes the new value; a new name goes to the end.
    // With base {id, state} and extra {state, title}, the result is id, state, title. If extra
    // repeats a name, its last value wins.
    static Columns merged(Columns base, Columns extra)
    {
        for (auto& [name, value] : extra) {
            const auto it = std::find_if(base.begin(), base.end(), [&name](const auto& c) { return c.first == name; });
            if (it != base.end())
                it->second = value;
            else
                base.emplace_back(name, value);
        }
        return base;
    }
    void insert(const QString& table, const Columns& columns)
    {
        QStringList names;
        QStringList marks;
        SqlArgs args;
        // Names, marks and arguments grow in the same step, so the nth mark stays bound to the nth
        // column. Columns id and state give "(id, state) VALUES (?, ?)".
        for (const auto& [name, value] : columns) {
            names << name;
            marks << QStringLiteral("?");
            args.push_back(value);
        }
        write(table,
              QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
              args, TableChange::insert);
    }
};

} // namespace korvel::test
