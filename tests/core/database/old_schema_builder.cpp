/*
 * Creates SQLite files with the schema of an earlier version, for tests that start from an old
 * file. It begins with the current table definitions and leaves out what is newer than the wanted
 * version, using lookups by table, column and index name; tables whose shape changed beyond added
 * columns are written out by hand. Indexes and triggers are copied from a fresh file and filtered
 * likewise. buildFileAtVersion brings this together in a fixed order: tables, indexes and
 * triggers, rows, version number, commit. A schema change therefore needs its version entered in
 * these lookups.
 */
#include "database_test_support.h"

#include "core/database/sqlite_connection.h"

#include <QDir>
#include <QTemporaryDir>

// Old files are built from the shapes earlier builds wrote: each table from
// the version that created it, each later column from the version that added
// it, membership tables keyed by download before version 28, and the indexes
// and triggers of the versions that introduced them.
namespace korvel::testing {

namespace {
// The columns one version added to one table; a table has an entry for each version that extended
// it. The pointers refer to string literals, which live as long as the program.
struct Added {
    const char* table;
    int version;
    std::vector<const char*> columns;
};

// Lists only columns younger than their table. A column that came with its table does not belong
// here, as columnVersion treats unlisted ones as always present.
const std::vector<Added>& addedColumns()
{
    static const std::vector<Added> added = {
        {"downloads", 2, {"thumbnail"}},
        {"downloads", 3, {"platform"}},
        {"downloads", 4, {"title", "description", "uploader", "duration", "view_count", "upload_date", "download_method"}},
        {"downloads", 6, {"quality_label"}},
        {"downloads", 7, {"chapters_json"}},
        {"downloads", 8, {"user_note"}},
        {"downloads", 10, {"is_watched"}},
        {"downloads", 11, {"scheduled_at"}},
        {"downloads", 12, {"queue_position"}},
        {"downloads", 13, {"source_url"}},
        {"downloads", 14, {"priority"}},
        {"downloads", 15, {"recurrence_rule_json"}},
        {"downloads", 16, {"temp_dir_path"}},
        {"downloads", 19, {"playlist_id", "playlist_title", "playlist_index"}},
        {"downloads", 21, {"section_start_ms", "section_end_ms"}},
        {"downloads", 22, {"browser_intent_id"}},
        {"downloads", 23, {"is_vaulted"}},
        {"downloads", 25, {"execution_plan_json"}},
        {"downloads", 27, {"source_kind", "source_id", "source_selection_id", "source_collection_url"}},
        {"downloads", 28, {"media_item_id", "history_visible"}},
        {"downloads", 39, {"local_thumbnail_path"}},
        {"downloads", 50, {"title_folded"}},
        {"physical_assets", 50, {"filename_folded"}},
        {"user_playlists", 29, {"revision"}},
        {"playlist_execution_sessions", 35,
         {"source_kind", "source_platform", "canonical_source_id", "canonical_source_url", "submission_id", "history_projection",
          "requested_action", "control_intent", "destination_path", "requested_collection_name", "requested_player_playlist_name",
          "organization_state", "runtime_owner_id", "runtime_claimed_at", "notification_state_json"}},
        {"playlist_execution_sessions", 36, {"batch_submission_id"}},
        {"playlist_execution_sessions", 45, {"accepted_item_count"}},
        {"playlist_execution_items", 35,
         {"source_platform", "canonical_media_id", "raw_url", "requested_preset_json", "runtime_owner_id", "runtime_attempt_id",
          "runtime_claimed_at", "abnormal_death_count", "trigger_kind", "live_status", "scheduled_start_at", "next_probe_at",
          "last_probe_at", "probe_lease_owner_id", "probe_lease_expires_at", "consecutive_probe_failures",
          "consecutive_unchanged_probe_count", "watch_deadline_at", "archive_deadline_at", "archive_fallback_state"}},
        {"playlist_execution_items", 38, {"download_ids_json"}},
        {"subscribed_channels", 40,
         {"is_paused", "watch_mode", "auto_download_lookback_hours", "auto_download_options_json", "auto_download_enabled_at",
          "last_successful_check", "next_check_at", "consecutive_failure_count", "last_check_error_code"}},
    };
    return added;
}

// The version that created each table. At version 19 user_playlists (20) is left out, at 20 it is
// built. A table missing from this map is looked up as 1000 and so stays out of the old files.
const QMap<QString, int>& tableVersions()
{
    static const QMap<QString, int> versions = {
        {"downloads", 1}, {"app_settings", 1}, {"subscribed_channels", 5}, {"download_tags", 9}, {"conversion_jobs", 18},
        {"user_playlists", 20}, {"user_playlist_items", 20}, {"browser_intent_journal_entries", 22}, {"vault_items", 23},
        {"vault_objects", 23}, {"vault_operations", 23}, {"download_engine_links", 24}, {"vault_capacity_reservations", 26},
        {"vault_capacity_locks", 26}, {"library_collections", 27}, {"library_collection_assignments", 27},
        {"library_file_operations", 27}, {"media_items", 28}, {"physical_assets", 28}, {"media_annotations", 31},
        {"media_tags", 31}, {"library_media_metadata", 32}, {"playlist_execution_sessions", 33},
        {"playlist_execution_items", 33}, {"subscription_discovered_items", 40}, {"download_history_revisions", 42},
    };
    return versions;
}

// Gives the version that added a column, or 0 if it is as old as its table: "priority" of
// downloads gives 14, "url" gives 0. Since 0 is never above the wanted version, a new column left
// out of addedColumns would turn up in every old file that has its table.
int columnVersion(const QString& table, const QString& column)
{
    for (const auto& a : addedColumns())
        if (table == QLatin1String(a.table))
            for (const char* c : a.columns)
                if (column == QLatin1String(c))
                    return a.version;
    return 0;
}

// Indexes need versions of their own because they can be younger than their table: downloads dates
// from version 1, idx_downloads_status from 17.
int indexVersion(const QString& name)
{
    // The lambda is called on the spot, so the map is filled once, at the first lookup, and is
    // constant afterwards.
    static const QMap<QString, int> versions = [] {
        QMap<QString, int> v;
        for (const char* n : {"idx_downloads_status", "idx_downloads_url", "idx_downloads_created_at", "idx_download_tags_download_id"})
            v[n] = 17;
        v["idx_downloads_browser_intent_id"] = 22;
        for (const char* n : {"idx_downloads_is_vaulted", "idx_vault_objects_item_id", "idx_vault_operations_phase"})
            v[n] = 23;
        for (const char* n : {"idx_vault_capacity_reservations_download_id", "idx_vault_capacity_reservations_phase",
                              "idx_vault_capacity_reservations_lease_id", "idx_vault_items_status"})
            v[n] = 26;
        for (const char* n : {"idx_library_collections_parent_position", "idx_library_collections_root_name",
                              "idx_library_collections_child_name", "idx_library_assignments_collection",
                              "idx_library_operations_target_download", "idx_library_operations_target_collection",
                              "idx_downloads_source_identity"})
            v[n] = 27;
        for (const char* n : {"idx_playlist_executions_state_updated", "idx_playlist_execution_items_order",
                              "idx_playlist_execution_items_state_order"})
            v[n] = 33;
        for (const char* n : {"idx_playlist_executions_submission", "idx_playlist_execution_items_live_due",
                              "idx_playlist_execution_items_runtime_owner"})
            v[n] = 35;
        v["idx_playlist_executions_batch_submission"] = 36;
        v["idx_media_items_updated"] = 47;
        for (const char* n : {"idx_subscription_items_feed", "idx_subscription_items_source_feed"})
            v[n] = 48;
        v["idx_physical_assets_media_folded"] = 50;
        v["idx_downloads_media_folded"] = 50;
        for (const char* n : {"idx_subscribed_channels_due", "idx_subscription_items_channel_feed", "idx_subscription_items_unread",
                              "idx_subscription_items_admission", "idx_subscription_items_download"})
            v[n] = 40;
        for (const char* n : {"idx_downloads_history_entry_summary", "idx_downloads_history_group_entry_created",
                              "idx_downloads_history_ordinary_created", "idx_playlist_execution_items_live_history"})
            v[n] = 41;
        return v;
    }();
    // An unknown index counts as too new and is left out, the opposite of columnVersion, where an
    // unknown column is kept.
    return versions.value(name, 1000);
}

// Returns the CREATE TABLE statement for a table as it stood at the given version. The caller must
// already have checked that the table existed then; this function does not look at tableVersions.
QString oldTableSql(const TableDef& table, int version)
{
    // The key itself changed at version 28, which leaving out columns cannot express, so the older
    // statement is spelled out. From 28 on the table takes the general path below.
    if (version < 28 && table.name == QStringLiteral("user_playlist_items"))
        return QStringLiteral("CREATE TABLE user_playlist_items (playlist_id TEXT NOT NULL REFERENCES user_playlists (id) ON DELETE CASCADE, "
                              "download_id INTEGER NOT NULL REFERENCES downloads (id) ON DELETE CASCADE, position INTEGER NOT NULL, "
                              "added_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "
                              "PRIMARY KEY (playlist_id, download_id))");
    // With download_id alone as the key, a download could be in one collection at most.
    if (version < 28 && table.name == QStringLiteral("library_collection_assignments"))
        return QStringLiteral("CREATE TABLE library_collection_assignments (download_id INTEGER NOT NULL REFERENCES downloads (id) ON DELETE CASCADE, "
                              "collection_id TEXT NOT NULL REFERENCES library_collections (id) ON DELETE CASCADE, "
                              "assigned_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "
                              "updated_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "
                              "PRIMARY KEY (download_id))");
    // Until version 45 the CHECK demands exactly one target: a row with both ids set, or with
    // neither, is rejected.
    if (version < 46 && table.name == QStringLiteral("library_file_operations"))
        return QStringLiteral("CREATE TABLE library_file_operations (id TEXT NOT NULL, kind TEXT NOT NULL, download_id INTEGER NULL, "
                              "collection_id TEXT NULL, old_path TEXT NULL, new_path TEXT NULL, phase TEXT NOT NULL, "
                              "created_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "
                              "updated_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "
                              "PRIMARY KEY (id), CHECK ((download_id IS NOT NULL AND collection_id IS NULL) OR "
                              "(download_id IS NULL AND collection_id IS NOT NULL)))");
    // Only the columns are filtered. Whatever else the definition holds is taken over as it is
    // today, so a table that changed in another way needs its own statement above.
    TableDef old = table;
    old.columns.clear();
    for (const auto& c : table.columns) {
        // For downloads at version 10, is_watched (10) stays and scheduled_at (11) is dropped.
        if (columnVersion(table.name, c.name) > version)
            continue;
        ColumnDef copy = c;
        // Upgraded files got this column by a plain ALTER, unique only through an index.
        if (table.name == QStringLiteral("downloads") && c.name == QStringLiteral("media_item_id"))
            copy.constraint.clear();
        old.columns.push_back(copy);
    }
    return old.createSql();
}

// The indexes and triggers of a fresh file. Every old file picks from the
// same ones, so the fresh file is made once for the whole program.
const SqlRows& freshIndexesAndTriggers()
{
    // The connection is declared after the folder, so it is closed before the folder is deleted.
    // The selected rows are kept beyond both.
    static const SqlRows master = [] {
        QTemporaryDir freshFolder;
        std::unique_ptr<SqliteConnection> fresh = SqliteConnection::open(createFreshFile(freshFolder.path()), SqliteConnection::Mode::readOnly);
        // Indexes that SQLite makes for constraints have no SQL text. They come back by themselves
        // when the table is created, so they are not copied.
        return fresh->select(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS NOT NULL"));
    }();
    return master;
}
} // namespace

// The path should name a new file, since nothing already in it is cleared. The result holds two
// downloads, one completed and one failed, and carries the version number in user_version.
void buildFileAtVersion(const QString& path, int version)
{
    const SqlRows& master = freshIndexesAndTriggers();

    auto db = SqliteConnection::open(path, SqliteConnection::Mode::readWrite);
    // One transaction: every statement alone would sync the file to disk.
    Transaction building(*db);
    QSet<QString> created;
    // The order of the tables does not matter for their foreign keys: SQLite accepts a REFERENCES
    // clause to a table that does not exist yet.
    for (const auto& table : AppSchema::tables()) {
        if (tableVersions().value(table.name, 1000) > version)
            continue;
        db->execute(oldTableSql(table, version));
        created.insert(table.name);
    }
    for (const auto& row : master) {
        const QString name = row[QStringLiteral("name")].toText();
        const bool isTrigger = row[QStringLiteral("type")].toText() == QStringLiteral("trigger");
        // Triggers are dated by name: those with "_folded_" from version 50, the others from 42.
        // At version 45 the plain triggers are made and the folded ones skipped, and so is
        // idx_media_items_updated, which came with 47.
        if (isTrigger ? version < (name.contains(QLatin1String("_folded_")) ? 50 : 42) : indexVersion(name) > version)
            continue;
        try {
            // A statement that fails here does not end the surrounding transaction, so the tables
            // made so far remain and the loop goes on.
            db->execute(row[QStringLiteral("sql")].toText());
        } catch (const std::exception&) {
            // An index over a table this version did not have yet.
        }
    }
    // Restores the uniqueness that oldTableSql took off the media_item_id column. That column
    // exists only from version 28, hence the condition.
    if (version >= 28)
        db->execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS downloads_media_item_id_uq ON downloads(media_item_id)"));
    // The single row with id 1 belongs to the table from the version that created it. The table
    // itself was made in the loop above, so this has to come after it.
    if (version >= 26)
        db->execute(QStringLiteral("INSERT OR IGNORE INTO vault_capacity_locks (id) VALUES (1)"));
    if (version >= 42)
        db->execute(QStringLiteral("INSERT OR IGNORE INTO download_history_revisions (id) VALUES (1)"));
    // Both rows name only columns that downloads had from version 1, so the same statements work
    // at every version. From 28 on media_item_id stays NULL in both, which the unique index allows
    // because SQLite treats NULLs as distinct.
    db->execute(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status) VALUES ('https://a/1', 'one.mp4', '/m', 'completed')"));
    db->execute(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status) VALUES ('https://a/2', 'two.mp4', '/m', 'failed')"));
    db->execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    building.commit();
}

} // namespace korvel::testing
