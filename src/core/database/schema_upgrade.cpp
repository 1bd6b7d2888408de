/*
 * Brings an older database file up to a newer schema version by running the steps between the two,
 * each in its own transaction. Tables and columns are built from the present definitions in
 * AppSchema, so an early step can already produce a table with columns that a later step adds. The
 * create and add helpers therefore go through safeDdl, which skips what the file already has.
 * Another failure is logged and rethrown, which ends the upgrade but keeps the steps committed
 * before it. The file's user version is neither read nor written here.
 */
#include "core/database/app_schema.h"
#include "core/database/database_errors.h"
#include "core/database/schema_manager.h"
#include "core/database/sql_names.h"
#include "core/database/sqlite_connection.h"
#include "core/logging/app_logger.h"

#include <sqlite3.h>

namespace korvel {

namespace {

// Several add-column actions on one table, each labelled "<version>.<field>".
struct ColumnBatch {
    const char* table;
    // Ends with its own dot, because the field name is appended to it directly.
    const char* labelPrefix;
    std::vector<const char*> columns;
};
} // namespace

void SchemaManager::step(const std::function<void()>& actions)
{
    inTransaction(m_db, actions);
}

// The caller works out both `alreadyApplied` and `sql` before the call, so the answer reflects the
// schema as the preceding action left it.
void SchemaManager::safeDdl(const QString& label, const QString& kind, bool alreadyApplied, const QString& sql)
{
    const QString skipped = QStringLiteral("DB migration %1: %2 already applied; continuing safely").arg(label, kind);
    // The schema is asked first; SQLite's message is read only for a plain
    // SQL error that the question could not foresee.
    if (alreadyApplied) {
        m_log.warning(skipped);
        return;
    }
    try {
        run(sql);
    } catch (const SqliteException& e) {
        // Other result codes, such as a busy or full database, are rethrown whatever their text
        // says. Passing over a repeat here lets the remaining actions of the same step go on.
        if (e.primaryCode() == SQLITE_ERROR && isAlreadyAppliedDdlError(e.message())) {
            m_log.warning(skipped);
            return;
        }
        m_log.error(QStringLiteral("DB migration %1: %2 failed").arg(label, kind), LogError(e), currentStackTrace());
        throw;
    } catch (const std::exception& e) {
        m_log.error(QStringLiteral("DB migration %1: %2 failed").arg(label, kind), LogError(e), currentStackTrace());
        throw;
    }
}

void SchemaManager::safeCreateTable(const QString& label, const QString& table)
{
    // The SQL describes the table as it is defined today, not as it was at the labelled version.
    safeDdl(label, QStringLiteral("createTable"), tableExists(table), AppSchema::table(table).createSql());
}

void SchemaManager::safeAddColumn(const QString& label, const QString& table, const QString& column)
{
    safeDdl(label, QStringLiteral("addColumn"), hasColumn(table, column), AppSchema::table(table).addColumnSql(column));
}

// The order of the blocks matters, since later ones build on tables and columns of earlier ones. A
// new version needs its own block, and its actions must tolerate a schema that already contains
// the change.
void SchemaManager::upgrade(int from, int to)
{
    // True when the upgrade passes through `version`. From 27 to 30, versions 28, 29 and 30 are
    // due, while 27 is not because 27 <= 26 fails.
    const auto due = [&](int version) { return from <= version - 1 && to >= version; };
    const auto create = [&](const char* label, const char* table) { safeCreateTable(QLatin1String(label), QLatin1String(table)); };
    const auto add = [&](const char* label, const char* table, const char* column) {
        safeAddColumn(QLatin1String(label), QLatin1String(table), QLatin1String(column));
    };
    // The label takes the field name from the column's definition, while the SQL uses the column
    // name itself. Each column is checked separately, so a table that has only some of them gets
    // the rest.
    const auto addAll = [&](const ColumnBatch& batch) {
        const TableDef& table = AppSchema::table(QLatin1String(batch.table));
        for (const char* column : batch.columns)
            safeAddColumn(QLatin1String(batch.labelPrefix) + table.column(QLatin1String(column)).field, table.name,
                          QLatin1String(column));
    };

    // Runs ahead of the older steps, so a file below version 27 has these tables and columns
    // before any of those steps execute. The data part of version 28 keeps its place in the
    // sequence further down.
    if (due(28)) {
        step([&] {
            create("v28.mediaItems", "media_items");
            create("v28.physicalAssets", "physical_assets");
            // Unlike safeAddColumn, this passes over an existing column without a log entry, and
            // its SQL does not come from the table definition.
            if (!hasColumn(kDownloadsTable, QStringLiteral("media_item_id")))
                run(QStringLiteral("ALTER TABLE downloads ADD COLUMN media_item_id TEXT NULL"));
            add("v28.historyVisible", "downloads", "history_visible");
        });
    }
    if (due(2))
        step([&] { add("v2.thumbnail", "downloads", "thumbnail"); });
    if (due(3))
        step([&] { add("v3.platform", "downloads", "platform"); });
    if (due(4)) {
        step([&] {
            addAll({"downloads", "v4.", {"title", "description", "uploader", "duration", "view_count", "upload_date", "download_method"}});
            // Has to follow the batch above, which adds download_method to files that lack it.
            // Running it again is harmless, as no converted row matches any more.
            run(QStringLiteral("UPDATE downloads SET download_method = 'api' WHERE download_method = 'unknown'"));
        });
    }
    if (due(5))
        step([&] { create("v5.subscribedChannels", "subscribed_channels"); });
    if (due(6))
        step([&] { add("v6.qualityLabel", "downloads", "quality_label"); });
    if (due(7))
        step([&] { add("v7.chaptersJson", "downloads", "chapters_json"); });
    if (due(8))
        step([&] { add("v8.userNote", "downloads", "user_note"); });
    if (due(9))
        step([&] { create("v9.downloadTags", "download_tags"); });
    if (due(10))
        step([&] { add("v10.isWatched", "downloads", "is_watched"); });
    if (due(11))
        step([&] { add("v11.scheduledAt", "downloads", "scheduled_at"); });
    if (due(12))
        step([&] { add("v12.queuePosition", "downloads", "queue_position"); });
    if (due(13))
        step([&] { add("v13.sourceUrl", "downloads", "source_url"); });
    if (due(14))
        step([&] { add("v14.priority", "downloads", "priority"); });
    if (due(15))
        step([&] { add("v15.recurrenceRuleJson", "downloads", "recurrence_rule_json"); });
    if (due(16))
        step([&] { add("v16.tempDirPath", "downloads", "temp_dir_path"); });
    if (due(17))
        step([&] { createV17Indexes(); });
    if (due(18))
        step([&] { create("v18.conversionJobs", "conversion_jobs"); });
    if (due(19))
        step([&] { addAll({"downloads", "v19.", {"playlist_id", "playlist_title", "playlist_index"}}); });
    if (due(20)) {
        step([&] {
            create("v20.userPlaylists", "user_playlists");
            create("v20.userPlaylistItems", "user_playlist_items");
        });
    }
    if (due(21))
        step([&] { addAll({"downloads", "v21.", {"section_start_ms", "section_end_ms"}}); });
    if (due(22)) {
        // The indexes come last because SQLite refuses an index on a missing table or column. The
        // other steps that create indexes beside new tables or columns keep the same order.
        step([&] {
            add("v22.browserIntentId", "downloads", "browser_intent_id");
            create("v22.browserIntentJournalEntries", "browser_intent_journal_entries");
            createV22Indexes();
        });
    }
    if (due(23)) {
        step([&] {
            add("v23.isVaulted", "downloads", "is_vaulted");
            create("v23.vaultItems", "vault_items");
            create("v23.vaultObjects", "vault_objects");
            create("v23.vaultOperations", "vault_operations");
            createV23Indexes();
        });
    }
    if (due(24))
        step([&] { create("v24.downloadEngineLinks", "download_engine_links"); });
    if (due(25))
        step([&] { add("v25.executionPlanJson", "downloads", "execution_plan_json"); });
    if (due(26)) {
        step([&] {
            create("v26.vaultCapacityReservations", "vault_capacity_reservations");
            create("v26.vaultCapacityLocks", "vault_capacity_locks");
            createV26Indexes();
            // Placed after the tables of this step have been created.
            ensureVaultCapacityLockRow();
        });
    }
    if (due(27)) {
        step([&] {
            addAll({"downloads", "v27.", {"source_kind", "source_id", "source_selection_id", "source_collection_url"}});
            create("v27.libraryCollections", "library_collections");
            create("v27.libraryCollectionAssignments", "library_collection_assignments");
            create("v27.libraryFileOperations", "library_file_operations");
            createV27Indexes();
            // Runs once the source columns and the library tables are in place.
            backfillV27SourceIdentity();
        });
    }
    if (due(28))
        step([&] { migrateV28(); });
    if (due(29)) {
        step([&] {
            // ALTER TABLE on a missing table would fail and stop the upgrade, so a file without it
            // passes on. From 19 to 29, step 20 creates the table with revision already in it, and
            // this add is then skipped with a warning.
            if (tableExists(QStringLiteral("user_playlists")))
                add("v29.userPlaylistsRevision", "user_playlists", "revision");
        });
    }
    if (due(30))
        step([&] { migrateV30VaultPrivacy(); });
    if (due(31)) {
        step([&] {
            create("v31.mediaAnnotations", "media_annotations");
            create("v31.mediaTags", "media_tags");
            // Comes after both tables exist.
            migrateV31MediaAnnotations();
        });
    }
    if (due(32))
        step([&] { create("v32.libraryMediaMetadata", "library_media_metadata"); });
    if (due(33)) {
        step([&] {
            create("v33.playlistExecutionSessions", "playlist_execution_sessions");
            create("v33.playlistExecutionItems", "playlist_execution_items");
            createV33Indexes();
        });
    }
    if (due(34))
        step([&] { migrateV34LibraryTimestampStorage(); });
    if (due(35)) {
        step([&] {
            // The migration goes before the indexes of the same version.
            migrateV35SourceExecutions();
            createV35Indexes();
        });
    }
    if (due(36)) {
        step([&] {
            add("v36.batchSubmissionId", "playlist_execution_sessions", "batch_submission_id");
            createV36Indexes();
        });
    }
    if (due(37))
        step([&] { baselineV37SourceExecutionNotifications(); });
    if (due(38))
        step([&] { add("v38.playlistExecutionItemDownloadIds", "playlist_execution_items", "download_ids_json"); });
    if (due(39)) {
        step([&] {
            if (tableExists(kDownloadsTable))
                add("v39.localThumbnailPath", "downloads", "local_thumbnail_path");
        });
    }
    if (due(40)) {
        step([&] {
            // The check covers only the added columns; the discovered items table and the indexes
            // are created either way. A file from before version 5 got the table in its present
            // form, so all nine columns are skipped.
            if (tableExists(QStringLiteral("subscribed_channels")))
                addAll({"subscribed_channels", "v40.subscribedChannels.",
                        {"is_paused", "watch_mode", "auto_download_lookback_hours", "auto_download_options_json",
                         "auto_download_enabled_at", "last_successful_check", "next_check_at",
                         "consecutive_failure_count", "last_check_error_code"}});
            create("v40.subscriptionDiscoveredItems", "subscription_discovered_items");
            createV40Indexes();
        });
    }
    if (due(41))
        step([&] { createV41Indexes(); });
    if (due(42)) {
        step([&] {
            create("v42.downloadHistoryRevisions", "download_history_revisions");
            // Runs again in step 45, so an upgrade from 41 to 45 calls it twice. It must therefore
            // remain repeatable.
            ensureHistoryRevisionInfrastructure();
        });
    }
    // Version 43 has no step, so a file at 42 goes straight to this one.
    if (due(44))
        step([&] { rebuildDownloadHistoryIndexes(); });
    if (due(45)) {
        step([&] {
            // Files written before the execution count existed get it here.
            if (tableExists(QStringLiteral("playlist_execution_sessions")))
                add("v45.acceptedItemCount", "playlist_execution_sessions", "accepted_item_count");
            // Outside the check on purpose of order: it runs whether or not the sessions table
            // exists.
            ensureHistoryRevisionInfrastructure();
        });
    }
    if (due(46))
        step([&] { migrateV46LibraryMediaMoves(); });
    if (due(47))
        step([&] { createV47Indexes(); });
    if (due(48))
        step([&] { createV48Indexes(); });
    if (due(49))
        step([&] { createV49Indexes(); });
    if (due(50)) {
        // The columns must exist before they are filled. Existing rows are filled before this
        // version's triggers are created, so those triggers do not fire for the fill, and the
        // indexes are then built over finished values.
        step([&] {
            add("v50.downloadTitleFolded", "downloads", "title_folded");
            add("v50.assetFilenameFolded", "physical_assets", "filename_folded");
            fillV50FoldedNames();
            createV50FoldedNameTriggers();
            createV50Indexes();
        });
    }
}

} // namespace korvel
