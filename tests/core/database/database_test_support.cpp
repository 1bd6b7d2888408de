/*
 * Helpers that create, inspect and fill databases for the tests. Some drive an AppDatabase from
 * the test's thread by running jobs on it, while others work directly on a connection or inside a
 * session the caller already has. A fresh file is made by opening an AppDatabase on it, running
 * one job and closing it again, after which other code can open the file by its path.
 */
#include "database_test_support.h"

#include "core/database/sqlite_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace korvel::testing {

// The path comes from dir, so dir must stay declared before db. The same order closes the database
// before its folder is removed, as members are destroyed in reverse.
TempDatabase::TempDatabase()
    : db(QDir(dir.path()).filePath(QStringLiteral("test.db")))
{
}

QString TempDatabase::path() const { return QDir(dir.path()).filePath(QStringLiteral("test.db")); }

void settle(AppDatabase& db)
{
    // Each round runs an empty job and then the main loop's pending events. Repeating it gives
    // work that was queued while handling one round a chance to finish in the next.
    for (int i = 0; i < 3; ++i) {
        runDatabaseJob(db, [](DatabaseSession&) { return 0; });
        QCoreApplication::processEvents();
    }
}

SchemaSnapshot snapshot(SqliteConnection& db)
{
    SchemaSnapshot s;
    for (const auto& row : db.select(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name"))) {
        const QString type = row[QStringLiteral("type")].toText();
        const QString name = row[QStringLiteral("name")].toText();
        // SQLite itself creates sqlite_sequence once a table uses AUTOINCREMENT, so it is no part
        // of the declared schema.
        if (type == QStringLiteral("table") && name != QStringLiteral("sqlite_sequence")) {
            for (const auto& column : db.select(QStringLiteral("PRAGMA table_info('%1')").arg(name)))
                s.columns[name].insert(QStringLiteral("%1 %2 notnull=%3 default=%4 pk=%5")
                                           .arg(column[QStringLiteral("name")].toText(), column[QStringLiteral("type")].toText())
                                           .arg(column[QStringLiteral("notnull")].toInt())
                                           .arg(column[QStringLiteral("dflt_value")].display())
                                           .arg(column[QStringLiteral("pk")].toInt()));
        } else if (type == QStringLiteral("index") && !name.startsWith(QStringLiteral("sqlite_autoindex"))) {
            // The names skipped above belong to indexes SQLite makes for PRIMARY KEY and UNIQUE
            // constraints; they have no SQL text to compare.
            s.indexes[name] = row[QStringLiteral("sql")].toText();
        } else if (type == QStringLiteral("trigger")) {
            s.triggers[name] = row[QStringLiteral("sql")].toText();
        }
    }
    return s;
}

QString createFreshFile(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    AppDatabase db(path);
    // The value is not used. The job makes sure the database has answered a query before it is
    // closed.
    runDatabaseJob(db, [](DatabaseSession& s) { return readSetting(s, QStringLiteral("probe")); });
    QCoro::waitFor(db.close());
    return path;
}

Companion downloadInsert(const QString& url, const QString& status)
{
    Companion c(AppSchema::table(QStringLiteral("downloads")));
    c.set(QStringLiteral("url"), url)
        .set(QStringLiteral("filename"), QStringLiteral("file.mp4"))
        .set(QStringLiteral("save_path"), QStringLiteral("/media"))
        .set(QStringLiteral("status"), status);
    return c;
}

std::optional<QString> readSetting(DatabaseSession& session, const QString& key)
{
    const auto found = session.connection().select(QStringLiteral("SELECT value FROM app_settings WHERE key = ?1"), {key});
    // A missing key gives an empty optional, which differs from a stored empty text.
    return found.empty() ? std::nullopt : std::optional(found.front().at(0).toText());
}

void writeSetting(DatabaseSession& session, const QString& key, const QString& value)
{
    session.connection().write(TableChange::insert, QStringLiteral("app_settings"),
                               QStringLiteral("INSERT OR REPLACE INTO app_settings (key, value) VALUES (?1, ?2)"), {key, value});
}

qint64 insertDownloadRow(DatabaseSession& session, const Companion& download)
{
    // One transaction, so the three rows appear together or not at all. The download goes first
    // because its id names the others: id 7 gives "media_download_7" and "asset_download_7".
    return session.transaction([&] {
        const qint64 id = session.insert(download);
        const QString mediaItemId = QStringLiteral("media_download_%1").arg(id);
        auto& c = session.connection();
        c.execute(QStringLiteral("INSERT INTO media_items (id, created_at, updated_at) SELECT ?1, created_at, updated_at FROM downloads WHERE id = ?2"),
                  {mediaItemId, id});
        c.execute(QStringLiteral("UPDATE downloads SET media_item_id = ?1 WHERE id = ?2"), {mediaItemId, id});
        // Path, size and times are read back from the stored download, so column defaults are
        // included. A "completed" download gets an "available" asset; "queued", like any other
        // status, gives "pending".
        c.execute(QStringLiteral("INSERT INTO physical_assets (id, media_item_id, path, filename, size_bytes, availability, created_at, updated_at) "
                                 "SELECT ?1, ?2, save_path, filename, total_bytes, CASE status WHEN 'completed' THEN 'available' ELSE 'pending' END, "
                                 "created_at, updated_at FROM downloads WHERE id = ?3"),
                  {QStringLiteral("asset_download_%1").arg(id), mediaItemId, id});
        return id;
    });
}

} // namespace korvel::testing
