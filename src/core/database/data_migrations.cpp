/*
 * Carries the rows of older database files over to newer layouts, one method per step. The steps
 * probe for tables and columns first, since an old or half-migrated file may lack them, and lean
 * on IS NULL and INSERT OR IGNORE to leave finished rows alone. Order matters between them: step
 * 28 fills downloads.media_item_id, which steps 30 and 31 read, and step 35 adds the column that
 * step 37 writes. Rebuilt tables are created from AppSchema and so have the current layout.
 */
#include "core/database/app_schema.h"
#include "core/database/schema_manager.h"
#include "core/database/sql_names.h"
#include "core/database/sqlite_connection.h"

namespace korvel {

// Works out where a download came from by taking its playlist_id apart. Only rows whose
// source_kind is still null are touched, so values set elsewhere win and a repeated run does
// nothing more.
void SchemaManager::backfillV27SourceIdentity()
{
    const QStringList columns = columnsOf(QStringLiteral("downloads"));
    for (const char* needed : {"playlist_id", "source_kind", "source_id", "source_selection_id"})
        if (!columns.contains(QLatin1String(needed)))
            return;
    // Sixteen single-character wildcards: the hexadecimal selection id.
    const QString selection = QString(16, QLatin1Char('?'));
    // For 'yt_PLabc__sel_0123456789abcdef', 30 characters long, the last 22 are the marker and the
    // selection id, so source_id becomes the first 8, 'yt_PLabc', and source_selection_id the
    // whole text. The length must exceed 25 because prefix, marker and selection take 3 + 6 + 16,
    // which leaves at least one character for the playlist. The last test refuses an ending with
    // anything but hexadecimal digits, in either case.
    run(QStringLiteral("UPDATE downloads SET source_kind = 'youtube_playlist', source_selection_id = playlist_id, "
                       "source_id = substr(playlist_id, 1, length(playlist_id) - 22) WHERE source_kind IS NULL "
                       "AND playlist_id GLOB 'yt_*__sel_%1' AND length(playlist_id) > 25 "
                       "AND substr(playlist_id, length(playlist_id) - 21, 6) = '__sel_' "
                       "AND lower(substr(playlist_id, -16)) NOT GLOB '*[^0-9a-f]*'")
            .arg(selection));
    // A batch id has no inner parts to split off, so source_id is left as it is.
    run(QStringLiteral("UPDATE downloads SET source_kind = 'batch', source_selection_id = playlist_id "
                       "WHERE source_kind IS NULL AND playlist_id GLOB 'batch_*'"));
}

// Gives downloads a media item and moves the membership tables over to it. Ids are built from the
// download number, so download 7 gets 'media_download_7' and 'asset_download_7'; a repeated run
// arrives at the same ids and does not add them twice.
void SchemaManager::migrateV28()
{
    if (!tableExists(QStringLiteral("downloads")))
        return;
    // A file without the is_vaulted column has nothing to exclude, and naming the column would
    // make the statements fail, so a condition that holds for every row takes its place.
    const QString condition = hasColumn(QStringLiteral("downloads"), QStringLiteral("is_vaulted")) ? QStringLiteral("is_vaulted = 0")
                                                                                                    : QStringLiteral("1 = 1");
    // The items come before the assets, which refer to them. Vaulted downloads are left out here
    // and so get no link below either.
    run(QStringLiteral("INSERT OR IGNORE INTO media_items (id, created_at, updated_at) SELECT 'media_download_' || id, %1, %1 FROM downloads WHERE %2")
            .arg(kNowSql, condition));
    run(QStringLiteral("UPDATE downloads SET media_item_id = 'media_download_' || id WHERE media_item_id IS NULL AND ") + condition);
    // SQLite cannot add a UNIQUE column to an existing table, so in an older file this index
    // enforces the rule that a new file has in its column definition.
    run(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS downloads_media_item_id_uq ON downloads(media_item_id)"));
    if (hasColumn(QStringLiteral("downloads"), QStringLiteral("save_path")) && hasColumn(QStringLiteral("downloads"), QStringLiteral("filename"))
        && hasColumn(QStringLiteral("downloads"), QStringLiteral("status"))) {
        // Only completed downloads get an asset. The file itself is not looked at, so the size is
        // entered as 0.
        run(QStringLiteral("INSERT OR IGNORE INTO physical_assets (id, media_item_id, path, filename, size_bytes, availability, created_at, updated_at) "
                           "SELECT 'asset_download_' || id, media_item_id, save_path, filename, 0, 'available', %1, %1 FROM downloads "
                           "WHERE status = 'completed' AND %2")
                .arg(kNowSql, condition));
    }

    // Membership tables keyed by download are rebuilt keyed by media item. Each
    // probe guards on the table being there, so a rebuild cut short by a crash
    // finishes at the next open instead of failing it for good.
    const struct {
        const char* table;
        // The text reads from the table name with "_v27" appended, so it must agree with the
        // suffix used in the loop.
        const char* copy;
    } rebuilds[] = {
        {"user_playlist_items",
         "INSERT OR IGNORE INTO user_playlist_items (playlist_id, media_item_id, download_id, position, added_at) "
         "SELECT o.playlist_id, d.media_item_id, o.download_id, o.position, o.added_at FROM user_playlist_items_v27 o "
         "JOIN downloads d ON d.id = o.download_id WHERE d.media_item_id IS NOT NULL"},
        {"library_collection_assignments",
         "INSERT OR IGNORE INTO library_collection_assignments (media_item_id, download_id, collection_id, assigned_at, updated_at) "
         "SELECT d.media_item_id, o.download_id, o.collection_id, o.assigned_at, o.updated_at FROM library_collection_assignments_v27 o "
         "JOIN downloads d ON d.id = o.download_id WHERE d.media_item_id IS NOT NULL"},
    };
    for (const auto& rebuild : rebuilds) {
        const QString table = QLatin1String(rebuild.table);
        const QString old = table + QStringLiteral("_v27");
        // A missing media_item_id marks the old layout. After a rename this test is false on the
        // next run, because the table is either absent or already new, so the old rows are never
        // renamed over.
        if (tableExists(table) && !hasColumn(table, QStringLiteral("media_item_id")))
            run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old));
        // No old table means that the rebuild is finished or was never needed.
        if (!tableExists(old))
            continue;
        // The definition is the current one, so the copy has to name its columns. A required
        // column added later without a default would make INSERT OR IGNORE skip the old rows, and
        // they would then be lost with the drop.
        if (!tableExists(table))
            run(AppSchema::table(table).createSql());
        // Rows already copied by an interrupted run are skipped by their key. Memberships whose
        // download is gone or has no media item, such as a vaulted one, are not carried over.
        run(QLatin1String(rebuild.copy));
        // Dropped last, since until the copy is done this table is the only place that holds the
        // rows.
        run(QStringLiteral("DROP TABLE ") + old);
    }
    // The renamed table took its index along when it was dropped.
    if (tableExists(QStringLiteral("library_collection_assignments")))
        run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_library_assignments_collection ON library_collection_assignments(collection_id, updated_at DESC)"));
}

// Removes the library traces of vaulted downloads: first the rows that hang on their media items,
// then the items, and last the link in downloads. The deletes find their rows through that link,
// so clearing it earlier would leave them nothing to match.
void SchemaManager::migrateV30VaultPrivacy()
{
    if (!tableExists(QStringLiteral("downloads")) || !hasColumn(QStringLiteral("downloads"), QStringLiteral("is_vaulted"))
        || !hasColumn(QStringLiteral("downloads"), QStringLiteral("media_item_id")))
        return;
    // Embedded as a subquery and evaluated anew by each delete, which works only while downloads
    // still holds the ids.
    const QString vaulted = QStringLiteral("(SELECT media_item_id FROM downloads WHERE is_vaulted = 1 AND media_item_id IS NOT NULL)");
    for (const char* table : {"user_playlist_items", "library_collection_assignments", "physical_assets"})
        if (tableExists(QLatin1String(table)))
            run(QStringLiteral("DELETE FROM %1 WHERE media_item_id IN %2").arg(QLatin1String(table), vaulted));
    if (tableExists(QStringLiteral("media_items")))
        run(QStringLiteral("DELETE FROM media_items WHERE id IN ") + vaulted);
    const QStringList columns = columnsOf(QStringLiteral("downloads"));
    // The update below names all of these columns, and SQLite rejects a whole statement over one
    // missing column.
    for (const char* needed : {"source_kind", "source_id", "source_selection_id", "source_collection_url"})
        if (!columns.contains(QLatin1String(needed)))
            return;
    run(QStringLiteral("UPDATE downloads SET media_item_id = NULL, source_kind = NULL, source_id = NULL, source_selection_id = NULL, "
                       "source_collection_url = NULL WHERE is_vaulted = 1"));
}

// Copies notes and tags from downloads to their media items. Existing target rows win through
// INSERT OR IGNORE, and the sources are kept. Both target tables must exist before this runs.
void SchemaManager::migrateV31MediaAnnotations()
{
    const bool downloads = tableExists(QStringLiteral("downloads"));
    if (downloads && hasColumn(QStringLiteral("downloads"), QStringLiteral("media_item_id"))
        && hasColumn(QStringLiteral("downloads"), QStringLiteral("user_note"))
        && hasColumn(QStringLiteral("downloads"), QStringLiteral("updated_at"))) {
        // trim() only decides whether a note is blank; the note is stored with its spaces.
        run(QStringLiteral("INSERT OR IGNORE INTO media_annotations (media_item_id, note, updated_at) SELECT media_item_id, user_note, updated_at "
                           "FROM downloads WHERE media_item_id IS NOT NULL AND trim(user_note) <> ''"));
    }
    if (tableExists(QStringLiteral("download_tags")) && downloads && hasColumn(QStringLiteral("downloads"), QStringLiteral("media_item_id"))) {
        // Tags are trimmed and lowered before the key is checked, so ' Rock ' and 'rock' on one
        // item become a single 'rock'. SQLite's built-in lower() changes ASCII letters only.
        run(QStringLiteral("INSERT OR IGNORE INTO media_tags (media_item_id, tag, created_at) SELECT d.media_item_id, lower(trim(t.tag)), t.created_at "
                           "FROM download_tags t JOIN downloads d ON d.id = t.download_id WHERE d.media_item_id IS NOT NULL AND trim(t.tag) <> ''"));
    }
}

// Turns timestamps stored as text into whole seconds since 1970, in place.
void SchemaManager::migrateV34LibraryTimestampStorage()
{
    const std::vector<std::pair<const char*, std::vector<const char*>>> targets = {
        {"media_items", {"created_at", "updated_at"}},
        {"physical_assets", {"created_at", "updated_at"}},
        {"media_annotations", {"updated_at"}},
        {"media_tags", {"created_at"}},
        {"library_media_metadata", {"probed_at"}},
        {"library_collections", {"created_at", "updated_at"}},
        {"library_collection_assignments", {"assigned_at", "updated_at"}},
        {"library_file_operations", {"created_at", "updated_at"}},
    };
    for (const auto& [table, columns] : targets) {
        if (!tableExists(QLatin1String(table)))
            continue;
        for (const char* column : columns) {
            if (!hasColumn(QLatin1String(table), QLatin1String(column)))
                continue;
            // Digits are tested first because strftime would take a bare number for a Julian day.
            // So '1700000000' is simply cast, '2024-01-01 00:00:00' becomes 1704067200, and text
            // that is no date gets the current time. The typeof test skips values already stored
            // as numbers, which makes a repeat harmless. arg() replaces only a percent sign
            // followed by a digit, so '%s' survives.
            run(QStringLiteral("UPDATE %1 SET %2 = COALESCE(CASE WHEN trim(%2) NOT GLOB '*[^0-9]*' THEN CAST(%2 AS INTEGER) END, "
                               "CAST(strftime('%s', %2) AS INTEGER), CAST(strftime('%s', 'now') AS INTEGER)) WHERE typeof(%2) = 'text'")
                    .arg(QLatin1String(table), QLatin1String(column)));
        }
    }
}

// Adds the columns for source executions where they are missing, then fills the canonical ones
// from the older columns.
void SchemaManager::migrateV35SourceExecutions()
{
    const std::vector<std::tuple<const char*, const char*, std::vector<const char*>>> batches = {
        {"playlist_execution_sessions", "v35.playlistExecutionSessions.",
         {"sourceKind", "sourcePlatform", "canonicalSourceId", "canonicalSourceUrl", "submissionId", "historyProjection",
          "requestedAction", "controlIntent", "destinationPath", "requestedCollectionName", "requestedPlayerPlaylistName",
          "organizationState", "runtimeOwnerId", "runtimeClaimedAt", "notificationStateJson"}},
        {"playlist_execution_items", "v35.playlistExecutionItems.",
         {"sourcePlatform", "canonicalMediaId", "rawUrl", "requestedPresetJson", "runtimeOwnerId", "runtimeAttemptId",
          "runtimeClaimedAt", "abnormalDeathCount", "triggerKind", "liveStatus", "scheduledStartAt", "nextProbeAt",
          "lastProbeAt", "probeLeaseOwnerId", "probeLeaseExpiresAt", "consecutiveProbeFailures",
          "consecutiveUnchangedProbeCount", "watchDeadlineAt", "archiveDeadlineAt", "archiveFallbackState"}},
    };
    for (const auto& [table, prefix, fields] : batches) {
        for (const char* field : fields) {
            // The lists hold field names, so "sourceKind" is looked up as source_kind. The field
            // name itself, with the prefix, goes into the first argument of safeAddColumn().
            const QString column = camelToSnake(QLatin1String(field));
            if (!hasColumn(QLatin1String(table), column))
                safeAddColumn(QLatin1String(prefix) + QLatin1String(field), QLatin1String(table), column);
        }
    }
    // Runs after the loop, which may only just have added these columns. Every row is visited, but
    // COALESCE keeps a value that is already there.
    run(QStringLiteral("UPDATE playlist_execution_sessions SET canonical_source_id = COALESCE(canonical_source_id, source_playlist_id), "
                       "canonical_source_url = COALESCE(canonical_source_url, source_url)"));
    run(QStringLiteral("UPDATE playlist_execution_items SET canonical_media_id = COALESCE(canonical_media_id, video_id), "
                       "raw_url = COALESCE(raw_url, canonical_url)"));
}

// Records sessions that had already ended as delivered. Sessions in other states keep their null,
// and a state that is already stored is not overwritten.
void SchemaManager::baselineV37SourceExecutionNotifications()
{
    if (!tableExists(QStringLiteral("playlist_execution_sessions"))
        || !hasColumn(QStringLiteral("playlist_execution_sessions"), QStringLiteral("notification_state_json")))
        return;
    run(QStringLiteral("UPDATE playlist_execution_sessions SET notification_state_json = '{\"legacyBaseline\":true,\"delivery\":\"delivered\"}' "
                       "WHERE notification_state_json IS NULL AND state IN ('completed', 'completed_with_errors', 'needs_attention', 'cancelled', 'failed')"));
}

void SchemaManager::migrateV46LibraryMediaMoves()
{
    // The journal gains a third owner, the media item of a loose file; its
    // CHECK changes, which SQLite allows only by rebuilding the table. The
    // probes let a rebuild cut short by a crash finish at the next open.
    const QString table = QStringLiteral("library_file_operations");
    const QString old = table + QStringLiteral("_v45");
    // As in migrateV28(), the missing column tells the old layout from the new one.
    if (tableExists(table) && !hasColumn(table, QStringLiteral("media_item_id")))
        run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old));
    if (!tableExists(table))
        run(AppSchema::table(table).createSql());
    if (tableExists(old)) {
        // media_item_id is left out and stays null, so a copied row needs exactly one of
        // download_id and collection_id to meet the new check; OR IGNORE skips a row that does
        // not.
        run(QStringLiteral("INSERT OR IGNORE INTO %1 (id, kind, download_id, collection_id, old_path, new_path, phase, "
                           "created_at, updated_at) SELECT id, kind, download_id, collection_id, old_path, new_path, "
                           "phase, created_at, updated_at FROM %2")
                .arg(table, old));
        run(QStringLiteral("DROP TABLE ") + old);
    }
    // Must follow the drop: index names are unique in the whole database and a renamed table keeps
    // its indexes, so while the old table existed IF NOT EXISTS could find the name taken and
    // create nothing.
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_library_operations_target_download ON library_file_operations(download_id) WHERE download_id IS NOT NULL"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_library_operations_target_collection ON library_file_operations(collection_id) WHERE collection_id IS NOT NULL"));
}

} // namespace korvel
