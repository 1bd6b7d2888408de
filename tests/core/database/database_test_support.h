#pragma once

#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "support/database_job.h"
#include "support/task_wait.h"
#include "support/test_files.h"

#include <QCoroTask>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

namespace korvel::testing {

using test::runDatabaseJob;

// A database file in a folder of its own; both go away with it.
struct TempDatabase {
    QTemporaryDir dir;
    AppDatabase db;
    TempDatabase();
    QString path() const;
};

using korvel::test::readFile;
using korvel::test::writeFile;

// Lets deliveries queued by the worker reach the main loop.
void settle(AppDatabase& db);

// The parts of a schema that must match: columns per table (order ignored),
// index and trigger definitions.
struct SchemaSnapshot {
    QMap<QString, QSet<QString>> columns;
    QMap<QString, QString> indexes;
    QMap<QString, QString> triggers;
};

SchemaSnapshot snapshot(SqliteConnection& db);

// Builds a file as a build at `version` wrote it, with a few rows in it.
void buildFileAtVersion(const QString& path, int version);

// A fresh database file at the current version in `folder`, opened and closed again.
QString createFreshFile(const QString& folder, const QString& name = QStringLiteral("fresh.db"));

// Rows of a download inserted with only its required values (and any extras).
Companion downloadInsert(const QString& url, const QString& status = QStringLiteral("queued"));
// A key of the settings table, read and written in plain statements.
std::optional<QString> readSetting(DatabaseSession& session, const QString& key);
void writeSetting(DatabaseSession& session, const QString& key, const QString& value);

// Inserts a downloads row with its media item and physical asset, the way
// the application files a new download, in plain statements.
qint64 insertDownloadRow(DatabaseSession& session, const Companion& download);

} // namespace korvel::testing
