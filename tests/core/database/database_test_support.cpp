#include "database_test_support.h"

#include "core/database/sqlite_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace korvel::testing {

TempDatabase::TempDatabase()
    : db(QDir(dir.path()).filePath(QStringLiteral("test.db")))
{
}

QString TempDatabase::path() const { return QDir(dir.path()).filePath(QStringLiteral("test.db")); }

void settle(AppDatabase& db)
{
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
        if (type == QStringLiteral("table") && name != QStringLiteral("sqlite_sequence")) {
            for (const auto& column : db.select(QStringLiteral("PRAGMA table_info('%1')").arg(name)))
                s.columns[name].insert(QStringLiteral("%1 %2 notnull=%3 default=%4 pk=%5")
                                           .arg(column[QStringLiteral("name")].toText(), column[QStringLiteral("type")].toText())
                                           .arg(column[QStringLiteral("notnull")].toInt())
                                           .arg(column[QStringLiteral("dflt_value")].display())
                                           .arg(column[QStringLiteral("pk")].toInt()));
        } else if (type == QStringLiteral("index") && !name.startsWith(QStringLiteral("sqlite_autoindex"))) {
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
    runDatabaseJob(db, [](DatabaseSession& s) { return s.getSetting(QStringLiteral("probe")); });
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

} // namespace korvel::testing
