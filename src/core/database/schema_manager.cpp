/*
 * Creates the SQLite tables, indexes, triggers and fixed rows the application relies on, and
 * answers questions about the schema already in place. createAll runs the whole sequence, tables
 * first because the later steps refer to them. For the download history, triggers on four tables
 * raise three counters in one row of download_history_revisions, so a change shows up as a changed
 * number. Indexes and triggers are created with IF NOT EXISTS, which keeps an old definition under
 * the same name, so a step that must replace one drops it first.
 */
#include "core/database/schema_manager.h"

#include "core/database/app_schema.h"
#include "core/database/database_errors.h"
#include "core/database/history_expressions.h"
#include "core/database/sql_names.h"
#include "core/database/sqlite_connection.h"
#include "core/database/text_folding_function.h"
#include "core/logging/app_logger.h"

#include <QRegularExpression>
#include <tuple>

namespace korvel {

namespace {

// The order is a contract: createHistoryTriggers picks names by index, insert, delete and update
// for each table, so 0 to 2 belong to downloads and 9 to 11 to download_tags. The same list drives
// the drop in ensureHistoryRevisionInfrastructure, so a trigger left out of it would survive there
// with its old body.
const QStringList kTriggerNames = {
    QStringLiteral("trg_history_downloads_insert"), QStringLiteral("trg_history_downloads_delete"),
    QStringLiteral("trg_history_downloads_update"), QStringLiteral("trg_history_execution_sessions_insert"),
    QStringLiteral("trg_history_execution_sessions_delete"), QStringLiteral("trg_history_execution_sessions_update"),
    QStringLiteral("trg_history_execution_items_insert"), QStringLiteral("trg_history_execution_items_delete"),
    QStringLiteral("trg_history_execution_items_update"), QStringLiteral("trg_history_download_tags_insert"),
    QStringLiteral("trg_history_download_tags_delete"), QStringLiteral("trg_history_download_tags_update")};

QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Builds a test that is true when at least one column differs. For "download_id tag" it gives
// (OLD.download_id IS NOT NEW.download_id OR OLD.tag IS NOT NEW.tag). IS NOT treats NULL as a
// value, so a title going from NULL to text counts as a change, where <> would yield NULL and miss
// it. The outer brackets let callers join the result with AND.
QString changed(const QStringList& columns)
{
    QStringList parts;
    for (const auto& c : columns)
        parts << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(c);
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The argument is OLD or NEW, the row names SQLite gives a trigger.
QString visible(const char* row) { return QStringLiteral("(%1.is_vaulted = 0 AND %1.history_visible = 1)").arg(QLatin1String(row)); }

// A session whose projection is 'item' counts as shown in just the three listed states; with
// another projection the state does not matter.
QString shown(const QString& row)
{
    return QStringLiteral("(%1.history_projection != 'item' OR %1.state IN ('failed', 'completed_with_errors', 'needs_attention'))").arg(row);
}

// An item row does not say whether its session is shown, so the trigger looks the session up by
// id. If that session row is already gone, EXISTS is false and the item's change is not counted.
QString sessionShown(const char* ref)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM playlist_execution_sessions history_session WHERE history_session.id = %1 AND %2)")
        .arg(QLatin1String(ref), shown(QStringLiteral("history_session")));
}

QString downloadVisible(const char* ref)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM downloads history_download WHERE history_download.id = %1 AND history_download.is_vaulted = 0 AND history_download.history_visible = 1)")
        .arg(QLatin1String(ref));
}

// Adds 1 or 0, so one UPDATE can carry all three counters and raise just those whose condition
// holds. A condition that comes out NULL takes the ELSE branch and adds 0.
QString counter(const char* name, const QString& condition)
{
    return QStringLiteral("%1 = %1 + CASE WHEN %2 THEN 1 ELSE 0 END").arg(QLatin1String(name), condition);
}

// The WHEN test decides whether the revision row is touched at all, updated_at included. The
// trigger runs per row, so deleting three visible downloads in one statement raises membership by
// 3. All arguments are filled in by one arg call, so percent signs inside the inserted conditions
// are not taken as placeholders.
QString trigger(const QString& name, const char* event, const char* table, const QString& when, const QString& set)
{
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 FOR EACH ROW WHEN %4 BEGIN UPDATE download_history_revisions SET %5, updated_at = %6 WHERE id = 1; END")
        .arg(name, QLatin1String(event), QLatin1String(table), when, set, kNowSql);
}

// Adds without a condition of its own, for triggers whose WHEN test already settles the matter.
QString plusOne(const char* name) { return QStringLiteral("%1 = %1 + 1").arg(QLatin1String(name)); }
} // namespace

SchemaManager::SchemaManager(SqliteConnection& connection, AppLogger& logger)
    : m_db(connection)
    , m_log(logger)
{
}

void SchemaManager::run(const QString& sql) { m_db.execute(sql); }

// Views do not count, as the type must be 'table', and the name has to match in case.
bool SchemaManager::tableExists(const QString& table)
{
    return !m_db.select(QStringLiteral("SELECT 1 AS found FROM sqlite_master WHERE type = 'table' AND name = ?1"), {table}).empty();
}

// A table that does not exist yields an empty list, not an error, because table_info then returns
// no rows.
QStringList SchemaManager::columnsOf(const QString& table)
{
    // PRAGMA arguments cannot be bound; the names here are our own table names, never outside input.
    QStringList names;
    for (const auto& row : m_db.select(QStringLiteral("PRAGMA table_info('%1')").arg(table)))
        names << row[QStringLiteral("name")].toText();
    return names;
}

// Reads the schema afresh on each call, so a column added a moment ago is seen. An unknown table
// answers false.
bool SchemaManager::hasColumn(const QString& table, const QString& column) { return columnsOf(table).contains(column); }

// For statements the database can do without: a std::exception becomes a warning and the caller
// goes on to its next statement. Statements sent through run directly have no such catch.
void SchemaManager::guarded(const QString& sql, const QString& warningPrefix)
{
    try {
        run(sql);
    } catch (const std::exception& e) {
        m_log.warning(warningPrefix + QString::fromUtf8(e.what()));
    }
}

// Step 49 is left out because createV50Indexes drops both of its indexes and creates wider ones.
// The history triggers and the lock row come last, once the tables they need have been created.
void SchemaManager::createAll()
{
    for (const auto& table : AppSchema::tables())
        run(table.createSql());
    createV17Indexes();
    createV22Indexes();
    createV23Indexes();
    createV26Indexes();
    createV27Indexes();
    createV33Indexes();
    createV35Indexes();
    createV36Indexes();
    createV40Indexes();
    createV41Indexes();
    createV47Indexes();
    createV48Indexes();
    createV50FoldedNameTriggers();
    createV50Indexes();
    ensureHistoryRevisionInfrastructure();
    ensureVaultCapacityLockRow();
}

// Each index is guarded separately, so one that fails does not keep the others from being tried.
void SchemaManager::createV17Indexes()
{
    const QString warning = QStringLiteral("[AppDatabase] index creation skipped (non-fatal): ");
    guarded(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_downloads_status ON downloads(status)"), warning);
    guarded(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_downloads_url ON downloads(url)"), warning);
    guarded(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_downloads_created_at ON downloads(created_at DESC)"), warning);
    guarded(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_download_tags_download_id ON download_tags(download_id)"), warning);
}

void SchemaManager::createV22Indexes()
{
    // Two downloads cannot share a browser_intent_id, while any number may have none. This goes
    // through run, so rows that already hold duplicates make the step fail instead of leaving the
    // rule unenforced.
    run(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_downloads_browser_intent_id ON downloads(browser_intent_id) WHERE browser_intent_id IS NOT NULL"));
}

void SchemaManager::createV23Indexes()
{
    const QString warning = QStringLiteral("[AppDatabase] v23 index creation skipped (non-fatal): ");
    // Holds vaulted rows alone. SQLite can use a partial index just for queries whose own
    // conditions imply its WHERE clause, so a search for is_vaulted = 0 gets nothing from it.
    guarded(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_downloads_is_vaulted ON downloads(is_vaulted) WHERE is_vaulted = 1"), warning);
    guarded(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_vault_objects_item_id ON vault_objects(vault_item_id)"), warning);
    guarded(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_vault_operations_phase ON vault_operations(phase)"), warning);
}

void SchemaManager::createV26Indexes()
{
    // Allows one reservation per download; reservations without a download are outside the rule.
    run(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_vault_capacity_reservations_download_id ON vault_capacity_reservations(download_id) WHERE download_id IS NOT NULL"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_vault_capacity_reservations_phase ON vault_capacity_reservations(phase)"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_vault_capacity_reservations_lease_id ON vault_capacity_reservations(lease_id)"));
    // This is the one table in the step that may be absent. That is logged and accepted, whereas a
    // failure on a table that is present is logged with its stack trace and thrown on.
    if (!tableExists(QStringLiteral("vault_items"))) {
        m_log.warning(QStringLiteral("[AppDatabase] v26 vault_items index skipped: table is not present"));
        return;
    }
    try {
        run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_vault_items_status ON vault_items(status)"));
    } catch (const std::exception& e) {
        m_log.error(QStringLiteral("[AppDatabase] v26 vault_items index creation failed"), LogError(e), currentStackTrace());
        throw;
    }
}

void SchemaManager::createV27Indexes()
{
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_library_collections_parent_position ON library_collections(parent_id, sibling_position)"));
    // Names are unique among siblings, and that takes two indexes. SQLite treats NULLs in a unique
    // index as distinct, so two root collections with name_key 'music' and a NULL parent_id would
    // both pass the index on (parent_id, name_key). This one covers the roots by name alone.
    run(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_library_collections_root_name ON library_collections(name_key) WHERE parent_id IS NULL"));
    run(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_library_collections_child_name ON library_collections(parent_id, name_key) WHERE parent_id IS NOT NULL"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_library_assignments_collection ON library_collection_assignments(collection_id, updated_at DESC)"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_library_operations_target_download ON library_file_operations(download_id) WHERE download_id IS NOT NULL"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_library_operations_target_collection ON library_file_operations(collection_id) WHERE collection_id IS NOT NULL"));
    // Helps searches that fix source_kind first; the later columns narrow the result only once
    // those before them are given.
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_downloads_source_identity ON downloads(source_kind, source_id, source_selection_id)"));
}

void SchemaManager::createV33Indexes()
{
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_playlist_executions_state_updated ON playlist_execution_sessions(state, updated_at DESC)"));
    // With execution_id fixed, the entries already lie in position order, so reading a session
    // needs no sort. The next index puts state in between to give the same order within one state.
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_playlist_execution_items_order ON playlist_execution_items(execution_id, position)"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_playlist_execution_items_state_order ON playlist_execution_items(execution_id, state, position)"));
}

void SchemaManager::createV35Indexes()
{
    // A submission_id belongs to at most one session, so a repeated insert of the same submission
    // fails here.
    run(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_playlist_executions_submission ON playlist_execution_sessions(submission_id) WHERE submission_id IS NOT NULL"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_playlist_execution_items_live_due ON playlist_execution_items(next_probe_at, state) WHERE next_probe_at IS NOT NULL"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_playlist_execution_items_runtime_owner ON playlist_execution_items(runtime_owner_id, runtime_claimed_at) WHERE runtime_owner_id IS NOT NULL"));
}

void SchemaManager::createV36Indexes()
{
    // Not unique, unlike the index on submission_id: several sessions may carry the same
    // batch_submission_id.
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_playlist_executions_batch_submission ON playlist_execution_sessions(batch_submission_id) WHERE batch_submission_id IS NOT NULL"));
}

// The two tables are checked separately, so the absence of one does not cost the other its
// indexes.
void SchemaManager::createV40Indexes()
{
    if (tableExists(QStringLiteral("subscribed_channels")))
        run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_subscribed_channels_due ON subscribed_channels(is_paused, next_check_at)"));
    if (!tableExists(QStringLiteral("subscription_discovered_items")))
        return;
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_subscription_items_channel_feed ON subscription_discovered_items(subscription_id, discovered_at DESC)"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_subscription_items_unread ON subscription_discovered_items(read_state, discovered_at DESC)"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_subscription_items_admission ON subscription_discovered_items(admission_state, discovered_at DESC)"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_subscription_items_download ON subscription_discovered_items(download_id) WHERE download_id IS NOT NULL"));
}

void SchemaManager::createV41Indexes()
{
    using namespace HistoryExpressions;
    // These are the columns the three history indexes on downloads depend on. If one is missing,
    // all three are skipped without a message, since creating an index over an absent column would
    // fail.
    const QStringList downloadColumns = words("id url filename created_at source_kind source_selection_id playlist_id download_method is_vaulted history_visible");
    const QStringList present = tableExists(QStringLiteral("downloads")) ? columnsOf(QStringLiteral("downloads")) : QStringList();
    bool allPresent = !present.isEmpty();
    for (const auto& c : downloadColumns)
        allPresent = allPresent && present.contains(c);
    if (allPresent) {
        // SQLite uses an index on an expression when the query writes that expression the same
        // way, so history queries have to build their key and visibility test from the same
        // HistoryExpressions. A change there calls for rebuildDownloadHistoryIndexes.
        run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_downloads_history_entry_summary ON downloads (%1, created_at, id) WHERE %2")
                .arg(entryKey(), kVisible));
        // This index and the next divide the visible rows: entries whose group test is 1 are kept
        // by key, those where it is 0 by date, newest first.
        run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_downloads_history_group_entry_created ON downloads (%1, created_at, id) WHERE %2 AND %3 = 1")
                .arg(entryKey(), kVisible, groupedEntryTest()));
        run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_downloads_history_ordinary_created ON downloads (created_at DESC, id DESC) WHERE %1 AND %2 = 0")
                .arg(kVisible, groupedEntryTest()));
    }
    if (!tableExists(QStringLiteral("playlist_execution_items")))
        return;
    // The table may exist in a form that lacks some of these columns; the index is then left out
    // quietly.
    const QStringList itemColumns = columnsOf(QStringLiteral("playlist_execution_items"));
    for (const auto& c : words("execution_id state probe_lease_owner_id archive_fallback_state scheduled_start_at trigger_kind"))
        if (!itemColumns.contains(c))
            return;
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_playlist_execution_items_live_history ON playlist_execution_items(execution_id, state, probe_lease_owner_id, archive_fallback_state, scheduled_start_at) WHERE trigger_kind = 'liveWatch'"));
}

// The id settles the order of items with the same updated_at, so page boundaries stay stable. A
// query has to sort by both columns, in the same directions, to avoid a sort.
void SchemaManager::createV47Indexes()
{
    // The library's newest-first pages walk this instead of sorting every item.
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_media_items_updated ON media_items(updated_at DESC, id DESC)"));
}

// The first key is an expression worth 0 for a dated upload and 1 for an undated one, so ascending
// order puts the dated ones first. The second index leads with subscription_id to give the same
// order within one source.
void SchemaManager::createV48Indexes()
{
    // The Following feed, of all sources and of one, walks these in its
    // order (newest first, undated last) instead of sorting every upload.
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_subscription_items_feed ON subscription_discovered_items((published_at IS NULL), published_at DESC, discovered_at DESC)"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_subscription_items_source_feed ON subscription_discovered_items(subscription_id, (published_at IS NULL), published_at DESC, discovered_at DESC)"));
}

// createAll does not run this step, as createV50Indexes replaces both indexes.
void SchemaManager::createV49Indexes()
{
    // The library's counts read every visible asset and its download: these
    // hold what the count asks of both, so no table row is read.
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_physical_assets_media_availability ON physical_assets(media_item_id, availability)"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_downloads_media_listing ON downloads(media_item_id, is_vaulted, status, id)"));
}

// SQLite looks up the fold function when the statement runs, so a connection that writes titles or
// file names needs it registered, or the write itself fails. The trigger's own UPDATE sets the
// _folded column, which the UPDATE OF clause does not name, so it does not set itself off again.
void SchemaManager::createV50FoldedNameTriggers()
{
    // A library search and its name order read the folded names as stored
    // instead of folding every row's title and file name at each query.
    for (const auto& [table, column, rowName] :
         {std::tuple{"downloads", "title", "downloads_title_folded"},
          std::tuple{"physical_assets", "filename", "physical_assets_filename_folded"}}) {
        const QString set = QStringLiteral("UPDATE %1 SET %2_folded = %3(NEW.%2) WHERE rowid = NEW.rowid;")
                                .arg(QLatin1String(table), QLatin1String(column), kFoldFunction);
        run(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_insert AFTER INSERT ON %2 WHEN NEW.%3 IS NOT NULL BEGIN %4 END")
                .arg(QLatin1String(rowName), QLatin1String(table), QLatin1String(column), set));
        // There is no NULL test here, unlike on insert: when a title is cleared, the folded copy
        // must be written again or the old name would still be found.
        run(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_update AFTER UPDATE OF %3 ON %2 BEGIN %4 END")
                .arg(QLatin1String(rowName), QLatin1String(table), QLatin1String(column), set));
    }
}

// The old indexes are dropped by name because the new ones have different names and would
// otherwise stand beside them, adding work to each write.
void SchemaManager::createV50Indexes()
{
    // The count indexes of step 49 with the folded names added, so a
    // searching count reads no table row either.
    run(QStringLiteral("DROP INDEX IF EXISTS idx_physical_assets_media_availability"));
    run(QStringLiteral("DROP INDEX IF EXISTS idx_downloads_media_listing"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_physical_assets_media_folded ON physical_assets(media_item_id, availability, filename_folded)"));
    run(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_downloads_media_folded ON downloads(media_item_id, is_vaulted, status, id, title_folded)"));
}

// The triggers act on later writes alone, so rows stored before them need this pass. The _folded
// columns must exist by then. Rows with a NULL name are left untouched.
void SchemaManager::fillV50FoldedNames()
{
    run(QStringLiteral("UPDATE downloads SET title_folded = %1(title) WHERE title IS NOT NULL").arg(kFoldFunction));
    run(QStringLiteral("UPDATE physical_assets SET filename_folded = %1(filename) WHERE filename IS NOT NULL").arg(kFoldFunction));
}

// Dropping comes first because IF NOT EXISTS looks at the name and would keep an index built from
// an older expression. If a needed column is missing, createV41Indexes does not bring the three
// back.
void SchemaManager::rebuildDownloadHistoryIndexes()
{
    for (const char* name : {"idx_downloads_history_entry_summary", "idx_downloads_history_group_entry_created", "idx_downloads_history_ordinary_created"})
        run(QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(name));
    createV41Indexes();
}

void SchemaManager::ensureHistoryRevisionInfrastructure()
{
    // Without this table the triggers would have nothing to update, and the writes that fire them
    // would fail.
    if (!tableExists(QStringLiteral("download_history_revisions")))
        return;
    // The triggers update the row with id 1, so it has to exist or their changes would be lost. OR
    // IGNORE keeps the counts already reached when the row is there.
    run(QStringLiteral("INSERT OR IGNORE INTO download_history_revisions (id, membership, lifecycle, metadata, updated_at) VALUES (1, 0, 0, 0, %1)").arg(kNowSql));
    // All triggers are dropped before any is created, so a changed definition takes effect
    // although creation uses IF NOT EXISTS.
    for (const auto& name : kTriggerNames)
        run(QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
    for (const char* table : {"downloads", "playlist_execution_sessions", "playlist_execution_items", "download_tags"})
        createHistoryTriggers(QString::fromLatin1(table));
}

// Sorts each change into membership (which entries there are), lifecycle (their state) or metadata
// (what they display). A table that is missing, or lacks a required column, gets no triggers at
// all.
void SchemaManager::createHistoryTriggers(const QString& table)
{
    // Lists what the trigger conditions below may name. SQLite does not check those columns when a
    // trigger is created, so one that is absent would first show as failing writes. A column added
    // to a condition belongs here too.
    static const QHash<QString, QStringList> required = {
        {QStringLiteral("downloads"),
         words("id url filename save_path status thumbnail local_thumbnail_path platform created_at title uploader download_method quality_label source_url playlist_id playlist_title playlist_index is_vaulted source_kind source_selection_id history_visible total_bytes duration view_count is_watched")},
        {QStringLiteral("playlist_execution_sessions"),
         words("id source_kind source_platform canonical_source_url source_playlist_id source_url title thumbnail uploader reported_total resolved_total state history_projection requested_action control_intent destination_path organization_state created_at")},
        {QStringLiteral("playlist_execution_items"),
         words("execution_id video_id source_platform canonical_url position state title author thumbnail download_id download_ids_json trigger_kind live_status scheduled_start_at probe_lease_owner_id archive_fallback_state")},
        {QStringLiteral("download_tags"), words("download_id tag")},
    };
    if (!tableExists(table))
        return;
    const QStringList present = columnsOf(table);
    for (const auto& c : required.value(table))
        if (!present.contains(c))
            return;

    if (table == QStringLiteral("downloads")) {
        // Looks at the row before and after the update, so a download hidden both times raises
        // nothing unless one of the two visibility flags itself changes.
        const QString either = QStringLiteral("(%1 OR %2)").arg(visible("OLD"), visible("NEW"));
        const QString hidden = changed(words("is_vaulted history_visible"));
        const QString keyFields = changed(words("source_kind source_selection_id playlist_id download_method url filename"));
        const QString status = changed(words("status"));
        const QString meta = changed(words("filename save_path thumbnail local_thumbnail_path platform created_at title uploader quality_label url source_url total_bytes duration view_count playlist_title playlist_index is_watched"));
        // Must remain the union of the key fields, status and the metadata columns. It stands in
        // the WHEN test, so a column present in a group but absent here would not reach its
        // counter when it changes alone. A write that changes just updated_at is not listed and
        // leaves the counters as they are.
        const QString watched = changed(words("source_kind source_selection_id playlist_id download_method url filename status save_path thumbnail local_thumbnail_path platform created_at title uploader quality_label source_url total_bytes duration view_count playlist_title playlist_index is_watched"));
        run(trigger(kTriggerNames[0], "INSERT", "downloads", visible("NEW"), plusOne("membership")));
        run(trigger(kTriggerNames[1], "DELETE", "downloads", visible("OLD"), plusOne("membership")));
        // Renaming a visible download changes filename, which is both a key field and metadata:
        // membership and metadata rise by 1 and lifecycle by 0. A change of status alone raises
        // lifecycle by 1 and the others by 0.
        run(trigger(kTriggerNames[2], "UPDATE", "downloads", QStringLiteral("%1 OR (%2 AND %3)").arg(hidden, either, watched),
                    QStringList{counter("membership", QStringLiteral("%1 OR (%2 AND %3)").arg(hidden, either, keyFields)),
                                counter("lifecycle", QStringLiteral("%1 AND %2").arg(either, status)),
                                counter("metadata", QStringLiteral("%1 AND %2").arg(either, meta))}
                        .join(QStringLiteral(", "))));
    } else if (table == QStringLiteral("playlist_execution_sessions")) {
        const QString either = QStringLiteral("(%1 OR %2)").arg(shown(QStringLiteral("OLD")), shown(QStringLiteral("NEW")));
        const QString projection = changed(words("history_projection"));
        const QString life = changed(words("state control_intent requested_action organization_state"));
        const QString meta = changed(words("title source_kind source_platform canonical_source_url source_url source_playlist_id thumbnail uploader reported_total resolved_total destination_path created_at"));
        // Must stay the union of the lifecycle and metadata columns, for the same reason as the
        // list for downloads; history_projection is tested separately.
        const QString watched = changed(words("state control_intent requested_action organization_state title source_kind source_platform canonical_source_url source_url source_playlist_id thumbnail uploader reported_total resolved_total destination_path created_at"));
        run(trigger(kTriggerNames[3], "INSERT", "playlist_execution_sessions", shown(QStringLiteral("NEW")), plusOne("membership")));
        run(trigger(kTriggerNames[4], "DELETE", "playlist_execution_sessions", shown(QStringLiteral("OLD")), plusOne("membership")));
        // For a session with projection 'item', the state decides whether it is shown, so a state
        // change counts as membership as well. Going from a state outside the three to 'failed'
        // raises membership and lifecycle by 1 each. With another projection before and after, the
        // same change raises lifecycle alone.
        run(trigger(kTriggerNames[5], "UPDATE", "playlist_execution_sessions", QStringLiteral("%1 OR (%2 AND %3)").arg(projection, either, watched),
                    QStringList{counter("membership", QStringLiteral("%1 OR ((OLD.history_projection = 'item' OR NEW.history_projection = 'item') AND OLD.state IS NOT NEW.state)").arg(projection)),
                                counter("lifecycle", QStringLiteral("%1 AND %2").arg(either, life)),
                                counter("metadata", QStringLiteral("%1 AND %2").arg(either, meta))}
                        .join(QStringLiteral(", "))));
    } else if (table == QStringLiteral("playlist_execution_items")) {
        const QString member = changed(words("execution_id video_id download_id download_ids_json"));
        const QString life = changed(words("state trigger_kind live_status scheduled_start_at probe_lease_owner_id archive_fallback_state"));
        const QString meta = changed(words("position title author thumbnail source_platform canonical_url"));
        run(trigger(kTriggerNames[6], "INSERT", "playlist_execution_items", sessionShown("NEW.execution_id"), plusOne("membership")));
        run(trigger(kTriggerNames[7], "DELETE", "playlist_execution_items", sessionShown("OLD.execution_id"), plusOne("membership")));
        // Both session ids are tested because an item can move: leaving a shown session for a
        // hidden one still changes what the history contains. The three groups stand in the WHEN
        // test themselves, so there is no separate union to maintain.
        run(trigger(kTriggerNames[8], "UPDATE", "playlist_execution_items",
                    QStringLiteral("(%1 OR %2) AND (%3 OR %4 OR %5)").arg(sessionShown("OLD.execution_id"), sessionShown("NEW.execution_id"), member, life, meta),
                    QStringList{counter("membership", member), counter("lifecycle", life), counter("metadata", meta)}.join(QStringLiteral(", "))));
    } else {
        // Tags belong to an entry's metadata. Tagging a media item writes one download_tags row
        // per download that lacks the tag, so two visible downloads raise the counter by 2. A tag
        // removed after its download row is gone raises nothing.
        run(trigger(kTriggerNames[9], "INSERT", "download_tags", downloadVisible("NEW.download_id"), plusOne("metadata")));
        run(trigger(kTriggerNames[10], "DELETE", "download_tags", downloadVisible("OLD.download_id"), plusOne("metadata")));
        run(trigger(kTriggerNames[11], "UPDATE", "download_tags",
                    QStringLiteral("(%1 OR %2) AND %3").arg(downloadVisible("OLD.download_id"), downloadVisible("NEW.download_id"), changed(words("download_id tag"))),
                    plusOne("metadata")));
    }
}

// Makes sure the table holds its row with id 1; repeating the call leaves an existing row as it
// is.
void SchemaManager::ensureVaultCapacityLockRow()
{
    m_db.write(TableChange::insert, QStringLiteral("vault_capacity_locks"), QStringLiteral("INSERT OR IGNORE INTO vault_capacity_locks (id) VALUES (1)"));
}

// Tells a schema change that is already in place from a real failure by the text of SQLite's
// message. "duplicate column name: title" and "index idx_downloads_url already exists" give true,
// "no such table: downloads" gives false. The text is lower-cased first because the patterns are
// in lower case.
bool SchemaManager::isAlreadyAppliedDdlError(const QString& errorText)
{
    static const QRegularExpression table(QStringLiteral("\\btable\\b.*\\balready exists\\b"));
    static const QRegularExpression index(QStringLiteral("\\bindex\\b.*\\balready exists\\b"));
    const QString text = errorText.toLower();
    return text.contains(QStringLiteral("duplicate column name")) || table.match(text).hasMatch() || index.match(text).hasMatch();
}

// An underscore goes before a capital that follows a lower-case letter or a digit: "mediaItemId"
// becomes "media_Item_Id", then "media_item_id". A run of capitals is kept together, so
// "sourceURL" gives "source_url", and a leading capital gets no underscore.
QString SchemaManager::camelToSnake(const QString& field)
{
    static const QRegularExpression boundary(QStringLiteral("(?<=[a-z0-9])([A-Z])"));
    return QString(field).replace(boundary, QStringLiteral("_\\1")).toLower();
}

} // namespace korvel
