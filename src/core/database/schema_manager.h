#pragma once

#include "core/database/database_log.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace korvel {

class SqliteConnection;
struct TableDef;

// Creates the version-45 schema in a new file and brings older files up to
// it. Every statement may run again safely: an interrupted upgrade is
// repeated from the same version at the next open.
class SchemaManager final {
public:
    SchemaManager(SqliteConnection& connection, AppLogger& logger);

    bool tableExists(const QString& table);
    bool hasColumn(const QString& table, const QString& column);

    // The on-create step for a file whose user version is 0.
    void createAll();
    // The upgrade handler from `from` to `to`.
    void upgrade(int from, int to);

    void ensureHistoryRevisionInfrastructure();
    void ensureVaultCapacityLockRow();

    // Whether an error means the schema change is in the file already.
    static bool isAlreadyAppliedDdlError(const QString& errorText);
    // "requestedPlayerPlaylistName" -> "requested_player_playlist_name".
    static QString camelToSnake(const QString& field);

private:
    QStringList columnsOf(const QString& table);
    void run(const QString& sql);
    void guarded(const QString& sql, const QString& warningPrefix);

    void createV17Indexes();
    void createV22Indexes();
    void createV23Indexes();
    void createV26Indexes();
    void createV27Indexes();
    void createV33Indexes();
    void createV35Indexes();
    void createV36Indexes();
    void createV40Indexes();
    void createV41Indexes();
    void createV47Indexes();
    void createV48Indexes();
    void createV49Indexes();
    void createV50FoldedNameTriggers();
    void fillV50FoldedNames();
    void createV50Indexes();
    void rebuildDownloadHistoryIndexes();
    void createHistoryTriggers(const QString& table);

    void safeCreateTable(const QString& label, const QString& table);
    void safeAddColumn(const QString& label, const QString& table, const QString& column);
    // Runs `sql` unless `alreadyApplied`; a repeat of a step already in the file is logged and passed over.
    void safeDdl(const QString& label, const QString& kind, bool alreadyApplied, const QString& sql);
    // Runs one step in a transaction of its own, so a crash never leaves half of it.
    void step(const std::function<void()>& actions);

    void backfillV27SourceIdentity();
    void migrateV28();
    void migrateV30VaultPrivacy();
    void migrateV31MediaAnnotations();
    void migrateV34LibraryTimestampStorage();
    void migrateV35SourceExecutions();
    void baselineV37SourceExecutionNotifications();
    void migrateV46LibraryMediaMoves();

    SqliteConnection& m_db;
    DatabaseLog m_log;
};

} // namespace korvel
