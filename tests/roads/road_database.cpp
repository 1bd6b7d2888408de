/*
 * Reads and changes the app's SQLite database from outside the app. Row reads go through readCopy,
 * which paces them and queries a temporary copy; writes open the database itself with the app's
 * fold function registered; integrityOf checks the file in place. Failures come back as an empty
 * list, false, -1 or a message.
 */
#include "road_database.h"

#include "look_pace.h"
#include "core/utils/text_folding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace korvel::test {

namespace {

struct Connection {
    sqlite3* db = nullptr;
    explicit Connection(const QString& file) {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            // SQLite can hand back a handle even when opening fails, and it still has to be
            // closed. The null left here tells callers of the failure, and closing null in the
            // destructor does nothing.
            sqlite3_close(db);
            db = nullptr;
        }
        if (db)
            sqlite3_busy_timeout(db, 2000);
    }
    ~Connection() { sqlite3_close(db); }
};

// The app's fold of names, which its schema's triggers call on every write
// of a title or a file name: a road writing rows of its own needs it too.
void fold(sqlite3_context* context, int, sqlite3_value** values) {
    // NULL stays NULL, so a missing name is not folded into an empty one.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray folded =
        foldForSearch(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(values[0])),
                                        sqlite3_value_bytes(values[0])))
            .toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, since `folded` is gone once this returns.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// The database opened for a road's own writes; null when it cannot be.
sqlite3* openForWriting(const QString& databaseFile) {
    sqlite3* db = nullptr;
    // Functions belong to a connection, not to the file: without this registration a write that
    // fires a trigger calling korvel_fold would fail. The flags hold no SQLITE_OPEN_CREATE, so a
    // missing file is an error rather than a new database.
    if (sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "korvel_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fold, nullptr,
                                   nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

QString text(sqlite3_stmt* statement, int column) {
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return value ? QString::fromUtf8(value) : QString();
}

// One pace for every read of the app's database.
LookPace& databaseLooks() {
    // Static, so that the calls of readCopy share one pace whichever function makes them.
    static LookPace looks(100);
    return looks;
}

// Runs `read` on a read-only connection to a copy of the file and its log.
template <typename Read>
void readCopy(const QString& databaseFile, Read&& read) {
    databaseLooks().look([&] {
        if (databaseFile.isEmpty() || !QFile::exists(databaseFile))
            return false;
        // Declared before the connection, so the connection closes first and the folder is removed
        // after it. `read` must finalize its statements before returning, or that close is
        // refused.
        QTemporaryDir copy;
        const QString file = copy.filePath(QStringLiteral("copy.db"));
        if (!QFile::copy(databaseFile, file))
            return false;
        // In WAL mode, recent commits may be only in the log. SQLite looks for it beside the
        // database under the same name plus "-wal", hence copy.db-wal.
        if (QFile::exists(databaseFile + QStringLiteral("-wal")))
            QFile::copy(databaseFile + QStringLiteral("-wal"), file + QStringLiteral("-wal"));
        Connection connection(file);
        if (connection.db)
            read(connection.db);
        return true;
    });
}

} // namespace

// The order of the selected columns is the order in which the row is filled, so a new column
// changes both. A database that cannot be read gives an empty list, just like one without
// downloads.
QList<DownloadRow> readDownloads(const QString& databaseFile) {
    QList<DownloadRow> rows;
    readCopy(databaseFile, [&](sqlite3* db) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(
                db,
                "SELECT id, url, status, filename, save_path, downloaded_bytes, error_message, user_note FROM downloads "
                "ORDER BY id",
                -1, &statement, nullptr) != SQLITE_OK)
            return;
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.append({sqlite3_column_int64(statement, 0), text(statement, 1), text(statement, 2),
                         text(statement, 3), text(statement, 4), sqlite3_column_int64(statement, 5),
                         text(statement, 6), text(statement, 7)});
        sqlite3_finalize(statement);
    });
    return rows;
}

// The trigger is stored in the database, so it also records writes made by other connections, the
// app's included. It fires when an update sets downloaded_bytes, even to the same value. Julian
// day 2440587.5 is the Unix epoch: one day later, 2440588.5, gives 86400000 ms. Calling this again
// keeps the table and its rows.
bool logProgressWrites(const QString& databaseFile) {
    sqlite3* db = openForWriting(databaseFile);
    const bool logging =
        db && sqlite3_exec(db,
                               "CREATE TABLE IF NOT EXISTS road_progress_writes (download_id INTEGER, at_ms REAL);"
                               "CREATE TRIGGER IF NOT EXISTS road_progress_write AFTER UPDATE OF downloaded_bytes "
                               "ON downloads BEGIN INSERT INTO road_progress_writes VALUES "
                               "(new.id, (julianday('now') - 2440587.5) * 86400000.0); END;",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return logging;
}

// Rowid order gives the writes as they were inserted. Before logProgressWrites has made the table,
// the prepare fails and the list is empty.
QList<ProgressWrite> readProgressWrites(const QString& databaseFile) {
    QList<ProgressWrite> writes;
    readCopy(databaseFile, [&](sqlite3* db) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT download_id, at_ms FROM road_progress_writes ORDER BY rowid", -1,
                               &statement, nullptr) != SQLITE_OK)
            return;
        while (sqlite3_step(statement) == SQLITE_ROW)
            writes.append({sqlite3_column_int64(statement, 0), sqlite3_column_double(statement, 1)});
        sqlite3_finalize(statement);
    });
    return writes;
}

bool changeRows(const QString& databaseFile, const QByteArray& sql) {
    sqlite3* db = openForWriting(databaseFile);
    // sqlite3_changes counts the rows of the last completed INSERT, UPDATE or DELETE, without
    // those its triggers touched. An UPDATE that matches no row therefore gives false, though the
    // SQL ran.
    const bool changed =
        db && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK && sqlite3_changes(db) > 0;
    sqlite3_close(db);
    return changed;
}

qint64 countRows(const QString& databaseFile, const QByteArray& sql) {
    // Stays -1 when the query could not run or gave no row, which keeps a failure apart from a
    // true count of 0.
    qint64 count = -1;
    readCopy(databaseFile, [&](sqlite3* db) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            return;
        if (sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    });
    return count;
}

// A sound database gives the single line "ok"; otherwise the problems found are joined by line
// breaks.
QString integrityOf(const QString& databaseFile) {
    Connection connection(databaseFile);
    if (!connection.db)
        return QStringLiteral("cannot open ") + databaseFile;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection.db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(connection.db));
    QStringList lines;
    while (sqlite3_step(statement) == SQLITE_ROW)
        lines << text(statement, 0);
    sqlite3_finalize(statement);
    return lines.join(QLatin1Char('\n'));
}

} // namespace korvel::test
