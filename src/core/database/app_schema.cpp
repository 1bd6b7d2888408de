/*
 * Holds the current shape of the application's tables as data, from which SQL and delete rules are
 * derived. build() lists the tables through the small helpers above it, and tables() runs it once
 * and then hands out the same vector. table() searches that vector by name, while
 * propagationRules() parses the reference text in the column constraints, so the wording made by
 * fk() and the pattern there must agree. Migrations also create tables from this listing, so they
 * get the current definition and not the one of their own version.
 */
#include "core/database/app_schema.h"

#include <QRegularExpression>
#include <stdexcept>

namespace korvel::AppSchema {

namespace {
using CT = ColumnType;
constexpr CT I = CT::integer;
constexpr CT T = CT::text;
constexpr CT B = CT::boolean;
constexpr CT D = CT::dateTime;
constexpr CT R = CT::real;
constexpr CT BL = CT::blob;
// Goes in the third argument of col(); a column that leaves it out is declared not nullable.
constexpr bool N = true; // nullable

// col() compares a constraint with this exact text to set the last field of ColumnDef, so an
// auto-numbered key has to pass this constant and not a variant spelling.
const QString kAuto = QStringLiteral("PRIMARY KEY AUTOINCREMENT");

// Turns a column name into its camel-case form: "local_thumbnail_path" becomes
// "localThumbnailPath". An underscore is dropped and only marks the next character for upper case,
// so two in a row count as one and a trailing one vanishes.
QString camel(const QString& snake)
{
    QString out;
    bool upper = false;
    for (const QChar c : snake) {
        if (c == QLatin1Char('_')) {
            upper = true;
            continue;
        }
        out += upper ? c.toUpper() : c;
        upper = false;
    }
    return out;
}

// The default is SQL text, not a value: a string default brings its own single quotes, as in
// "'unknown'", while a number is written plainly, as in "0". Names are read as Latin-1. Two
// columns with the same SQL name in one table are not detected here.
ColumnDef col(const char* name, CT type, bool nullable = false, const QString& def = {}, const QString& constraint = {})
{
    const QString sqlName = QString::fromLatin1(name);
    return ColumnDef{sqlName, camel(sqlName), type, nullable, def, constraint, constraint == kAuto};
}

// A required time column that fills itself in when an insert leaves it out. A time the writer must
// supply, such as created_at of conversion_jobs, uses col() without a default instead.
ColumnDef now(const char* name) { return col(name, D, false, kNowDefault); }

// Gives for example "REFERENCES downloads (id) ON DELETE SET NULL". The target column is fixed to
// id, so only tables with that column can be parents. propagationRules() reads this text back,
// spaces included.
QString fk(const char* target, const char* action)
{
    return QStringLiteral("REFERENCES %1 (id) ON DELETE %2").arg(QLatin1String(target), QLatin1String(action));
}

// Makes the stem of a class name: "media_items" becomes "MediaItems". The name must not be empty,
// because the first character is written in place.
QString upperCamel(const QString& snake)
{
    QString c = camel(snake);
    c[0] = c[0].toUpper();
    return c;
}

// Builds one table entry. The table and companion class names follow from the SQL name, so
// "media_items" gives "MediaItemsTable" and "MediaItemsCompanion"; the row class is passed in
// because it follows no fixed rule, as "Download" and "MediaItemRow" show. Without a companion
// that name stays a null string.
TableDef def(const char* name, const char* rowClass, bool companion, std::vector<ColumnDef> columns, QStringList key,
             std::vector<QStringList> unique = {}, QStringList constraints = {})
{
    TableDef t;
    t.name = QString::fromLatin1(name);
    // The name has to be set before this point, since both derived class names read it.
    t.tableClass = upperCamel(t.name) + QStringLiteral("Table");
    t.rowClass = QString::fromLatin1(rowClass);
    t.companionClass = companion ? upperCamel(t.name) + QStringLiteral("Companion") : QString();
    t.columns = std::move(columns);
    t.primaryKey = std::move(key);
    t.uniqueKeys = std::move(unique);
    t.constraints = std::move(constraints);
    return t;
}

// The order of the entries is the creation order. A parent stands before the tables that refer to
// it, for example media_items before physical_assets, and a new table should keep to that.
std::vector<TableDef> build()
{
    std::vector<TableDef> t;
    const QString id = QStringLiteral("id");
    // media_item_id is unique yet nullable: SQLite lets many rows hold NULL in a unique column, so
    // downloads without a media item can coexist. It carries no foreign key, so deleting a media
    // item does not clear it; migrateV30VaultPrivacy() does so with its own update.
    t.push_back(def("downloads", "Download", true,
        {col("id", I, false, {}, kAuto), col("url", T), col("filename", T), col("save_path", T), col("status", T),
         col("total_bytes", I, false, "0"), col("downloaded_bytes", I, false, "0"), col("speed", I, false, "0"),
         col("thumbnail", T, N), col("local_thumbnail_path", T, N), col("platform", T, false, "'unknown'"),
         now("created_at"), now("updated_at"), col("error_message", T, N), col("retry_count", I, false, "0"),
         col("title", T, N), col("description", T, N), col("uploader", T, N), col("duration", I, N),
         col("view_count", I, N), col("upload_date", T, N), col("download_method", T, false, "'unknown'"),
         col("quality_label", T, N), col("chapters_json", T, N), col("user_note", T, false, "''"),
         col("is_watched", B, false, "0"), col("scheduled_at", D, N), col("queue_position", I, N),
         col("source_url", T, false, "''"), col("priority", I, false, "0"), col("recurrence_rule_json", T, N),
         col("temp_dir_path", T, N), col("playlist_id", T, N), col("playlist_title", T, N),
         col("playlist_index", I, N), col("section_start_ms", I, N), col("section_end_ms", I, N),
         col("browser_intent_id", T, N), col("is_vaulted", B, false, "0"), col("execution_plan_json", T, N),
         col("source_kind", T, N), col("source_id", T, N), col("source_selection_id", T, N),
         col("source_collection_url", T, N), col("media_item_id", T, N, {}, QStringLiteral("UNIQUE")),
         col("history_visible", B, false, "1"), col("title_folded", T, N)},
        {id}));
    // The parent of six tables that refer to it with CASCADE. With foreign keys enforced, deleting
    // one row here also removes its asset, annotation, tags, metadata, playlist entries and
    // collection assignment.
    t.push_back(def("media_items", "MediaItemRow", true, {col("id", T), now("created_at"), now("updated_at")}, {id}));
    // The UNIQUE in front of the reference limits a media item to one asset. A second insert for
    // the same item fails, or is skipped under INSERT OR IGNORE.
    t.push_back(def("physical_assets", "PhysicalAssetRow", true,
        {col("id", T), col("media_item_id", T, false, {}, QStringLiteral("UNIQUE ") + fk("media_items", "CASCADE")),
         col("path", T), col("filename", T), col("size_bytes", I, false, "0"),
         col("availability", T, false, "'available'"), now("created_at"), now("updated_at"),
         col("filename_folded", T, N)},
        {id}));
    // The media item is the whole key, so there is at most one note per item and a changed note is
    // an update, not a further row.
    t.push_back(def("media_annotations", "MediaAnnotationRow", true,
        {col("media_item_id", T, false, {}, fk("media_items", "CASCADE")), col("note", T, false, "''"), now("updated_at")},
        {QStringLiteral("media_item_id")}));
    // The pair is the key, so an item carries a given tag once. migrateV31MediaAnnotations()
    // counts on this to merge equal tags when it copies them in.
    t.push_back(def("media_tags", "MediaTagRow", true,
        {col("media_item_id", T, false, {}, fk("media_items", "CASCADE")), col("tag", T), now("created_at")},
        {QStringLiteral("media_item_id"), QStringLiteral("tag")}));
    // Path, size, modification time and media type have neither a default nor leave to be null, so
    // an insert must give them. The probed values may be null, which lets a row exist with only
    // probe_error filled.
    t.push_back(def("library_media_metadata", "LibraryMediaMetadataRow", true,
        {col("media_item_id", T, false, {}, fk("media_items", "CASCADE")), col("normalized_path", T),
         col("size_bytes", I), col("modified_millis", I), col("media_type", T), col("container", T, N),
         col("width", I, N), col("height", I, N), col("duration_millis", I, N), col("frame_rate", R, N),
         col("video_codec", T, N), col("audio_codec", T, N), col("bitrate", I, N), col("probe_error", T, N),
         now("probed_at")},
        {QStringLiteral("media_item_id")}));
    t.push_back(def("app_settings", "AppSetting", false, {col("key", T), col("value", T)}, {QStringLiteral("key")}));
    // channel_id is unique besides the numeric key, so a channel can be subscribed to once; other
    // tables refer to the number.
    t.push_back(def("subscribed_channels", "SubscribedChannelRow", true,
        {col("id", I, false, {}, kAuto), col("channel_id", T, false, {}, QStringLiteral("UNIQUE")),
         col("channel_name", T), col("channel_handle", T, N), col("thumbnail", T, N), col("subscriber_count", I, N),
         col("video_count", I, N), col("webpage_url", T), col("description", T, N), now("subscribed_at"),
         col("last_checked", D, N), col("latest_video_id", T, N), col("latest_video_title", T, N),
         col("latest_video_date", D, N), col("has_new_videos", B, false, "0"), col("is_paused", B, false, "0"),
         col("watch_mode", T, false, "'notifyOnly'"), col("auto_download_lookback_hours", I, false, "24"),
         col("auto_download_options_json", T, N), col("auto_download_enabled_at", D, N),
         col("last_successful_check", D, N), col("next_check_at", D, N),
         col("consecutive_failure_count", I, false, "0"), col("last_check_error_code", T, N)},
        {id}));
    // The unique pair stores a remote item once per subscription, while two subscriptions may each
    // hold it. Deleting the download only clears download_id, so the item stays known; deleting
    // the subscription removes it.
    t.push_back(def("subscription_discovered_items", "SubscriptionDiscoveredItemRow", true,
        {col("id", I, false, {}, kAuto), col("subscription_id", I, false, {}, fk("subscribed_channels", "CASCADE")),
         col("remote_media_id", T), col("source_url", T), col("title", T), col("thumbnail_url", T, N),
         col("published_at", D, N), now("discovered_at"), col("read_state", T, false, "'unread'"),
         col("admission_state", T, false, "'notRequested'"), col("seen_at", D, N), col("in_app_notified_at", D, N),
         col("os_notified_at", D, N), col("download_id", I, N, {}, fk("downloads", "SET NULL")),
         col("last_admission_error_code", T, N), now("updated_at")},
        {id}, {{QStringLiteral("subscription_id"), QStringLiteral("remote_media_id")}}));
    // The key is a number of its own, so unlike media_tags nothing here limits a tag to one row
    // per download.
    t.push_back(def("download_tags", "DownloadTag", true,
        {col("id", I, false, {}, kAuto), col("download_id", I, false, {}, fk("downloads", "CASCADE")), col("tag", T),
         now("created_at")},
        {id}));
    // download_id is a plain number without a reference: a job keeps it after the download is
    // deleted, and propagationRules() yields no rule for it.
    t.push_back(def("conversion_jobs", "ConversionJobRow", true,
        {col("id", T), col("input_path", T), col("output_path", T), col("input_filename", T),
         col("output_filename", T), col("status", T), col("progress", R, false, "0.0"),
         col("input_size", I, false, "0"), col("output_size", I, N), col("duration_ms", I, N),
         col("preset_name", T, N), col("config_json", T), col("download_id", I, N), col("error_message", T, N),
         col("created_at", D), col("started_at", D, N), col("completed_at", D, N)},
        {id}));
    t.push_back(def("user_playlists", "UserPlaylist", true,
        {col("id", T), col("title", T), col("revision", I, false, "0"), now("created_at"), now("updated_at")}, {id}));
    // A media item can stand in a playlist once, as the pair is the key. position is not unique,
    // so entries can be renumbered one at a time. Losing the download leaves the entry in place,
    // because the media item is what it hangs on.
    t.push_back(def("user_playlist_items", "UserPlaylistItem", true,
        {col("playlist_id", T, false, {}, fk("user_playlists", "CASCADE")),
         col("media_item_id", T, false, {}, fk("media_items", "CASCADE")),
         col("download_id", I, N, {}, fk("downloads", "SET NULL")), col("position", I), now("added_at")},
        {QStringLiteral("playlist_id"), QStringLiteral("media_item_id")}));
    // The table refers to itself with RESTRICT, so a collection that still has children cannot be
    // deleted; they have to be moved or deleted first.
    t.push_back(def("library_collections", "LibraryCollectionRow", true,
        {col("id", T), col("parent_id", T, N, {}, fk("library_collections", "RESTRICT")), col("name", T),
         col("name_key", T), col("sibling_position", I, false, "0"), now("created_at"), now("updated_at")},
        {id}));
    // Keyed by the media item alone, so an item is in at most one collection and moving it means
    // changing collection_id in its row.
    t.push_back(def("library_collection_assignments", "LibraryCollectionAssignmentRow", true,
        {col("media_item_id", T, false, {}, fk("media_items", "CASCADE")),
         col("download_id", I, N, {}, fk("downloads", "SET NULL")),
         col("collection_id", T, false, {}, fk("library_collections", "CASCADE")), now("assigned_at"),
         now("updated_at")},
        {QStringLiteral("media_item_id")}));
    // Each IS NOT NULL yields 0 or 1, so the check demands exactly one owner. With only
    // download_id set the sum is 1 and the row is accepted; with two set it is 2, with none 0, and
    // both are refused. The owners are not foreign keys, so an entry outlives the row it names.
    t.push_back(def("library_file_operations", "LibraryFileOperationRow", true,
        {col("id", T), col("kind", T), col("download_id", I, N), col("collection_id", T, N),
         col("media_item_id", T, N), col("old_path", T, N), col("new_path", T, N), col("phase", T), now("created_at"),
         now("updated_at")},
        {id}, {},
        {QStringLiteral("CHECK ((download_id IS NOT NULL) + (collection_id IS NOT NULL) + (media_item_id IS NOT NULL) = 1)")}));
    // source_playlist_id and source_url remain beside the canonical pair, which
    // migrateV35SourceExecutions() fills from them where it is still null.
    t.push_back(def("playlist_execution_sessions", "PlaylistExecutionSessionRow", true,
        {col("id", T), col("source_kind", T, false, "'fixed_collection'"), col("source_platform", T, false, "'youtube'"),
         col("canonical_source_id", T, N), col("canonical_source_url", T, N), col("submission_id", T, N),
         col("batch_submission_id", T, N), col("source_playlist_id", T, N), col("source_url", T), col("title", T),
         col("thumbnail", T, N), col("uploader", T, N), col("reported_total", I, N), col("resolved_total", I, N),
         col("state", T), col("selection_mode", T), col("selected_video_ids_json", T, N),
         col("excluded_video_ids_json", T, N), col("default_preset_json", T), col("preset_by_video_id_json", T, N),
         col("create_folder", B, false, "0"), col("create_player_playlist", B, false, "0"),
         col("accepted_item_count", I, false, "0"), col("history_projection", T, false, "'group'"),
         col("requested_action", T, false, "'run'"), col("control_intent", T, false, "'run'"),
         col("destination_path", T, N), col("requested_collection_name", T, N),
         col("requested_player_playlist_name", T, N), col("organization_state", T, false, "'pending'"),
         col("resolved_collection_id", T, N), col("resolved_collection_path", T, N),
         col("resolved_player_playlist_id", T, N), col("enumeration_warning_count", I, false, "0"),
         col("runtime_owner_id", T, N), col("runtime_claimed_at", D, N), col("notification_state_json", T, N),
         col("error_summary", T, N), now("created_at"), now("updated_at"), col("terminal_at", D, N)},
        {id}));
    // A video occurs once per session, and no two items of a session share a position. SQLite
    // checks uniqueness row by row, so swapping positions 3 and 4 needs a free value in between.
    t.push_back(def("playlist_execution_items", "PlaylistExecutionItemRow", true,
        {col("execution_id", T, false, {}, fk("playlist_execution_sessions", "CASCADE")), col("video_id", T),
         col("source_platform", T, false, "'youtube'"), col("canonical_media_id", T, N), col("raw_url", T, N),
         col("canonical_url", T), col("position", I), col("state", T), col("title", T, N), col("author", T, N),
         col("thumbnail", T, N), col("flat_metadata_json", T, N), col("requested_preset_json", T, N),
         col("download_id", I, N, {}, fk("downloads", "SET NULL")), col("download_ids_json", T, N),
         col("attempt_count", I, false, "0"), col("runtime_owner_id", T, N), col("runtime_attempt_id", T, N),
         col("runtime_claimed_at", D, N), col("abnormal_death_count", I, false, "0"), col("trigger_kind", T, N),
         col("live_status", T, N), col("scheduled_start_at", D, N), col("next_probe_at", D, N),
         col("last_probe_at", D, N), col("probe_lease_owner_id", T, N), col("probe_lease_expires_at", D, N),
         col("consecutive_probe_failures", I, false, "0"), col("consecutive_unchanged_probe_count", I, false, "0"),
         col("watch_deadline_at", D, N), col("archive_deadline_at", D, N), col("archive_fallback_state", T, N),
         col("error_message", T, N), now("created_at"), now("updated_at")},
        {QStringLiteral("execution_id"), QStringLiteral("video_id")}, {},
        {QStringLiteral("UNIQUE (execution_id, position)")}));
    // attempts starts at 1, so the insert itself counts as the first attempt. handoff_id is unique
    // besides the key, so one handoff cannot be entered under two intents.
    t.push_back(def("browser_intent_journal_entries", "BrowserIntentJournalEntry", true,
        {col("intent_id", T), col("handoff_id", T, false, {}, QStringLiteral("UNIQUE")), col("handoff_version", I),
         col("envelope_json", T), col("state", T), col("attempts", I, false, "1"),
         col("download_id", I, N, {}, fk("downloads", "SET NULL")), col("last_error", T, N), now("created_at"),
         now("updated_at")},
        {QStringLiteral("intent_id")}));
    // One link per download. command_id is required and unique; engine_job_id may be null on
    // several rows but must be unique once set.
    t.push_back(def("download_engine_links", "DownloadEngineLink", true,
        {col("download_id", I, false, {}, fk("downloads", "CASCADE")), col("command_id", T, false, {}, QStringLiteral("UNIQUE")),
         col("engine_job_id", T, N, {}, QStringLiteral("UNIQUE")), col("engine_revision", I, false, "0"),
         col("last_event_sequence", I, false, "0"), now("bound_at"), now("updated_at")},
        {QStringLiteral("download_id")}));
    // Deleting the download only clears download_id, so the vault item survives it.
    // encrypted_metadata has no default and must be given on insert.
    t.push_back(def("vault_items", "VaultItem", true,
        {col("id", T), col("download_id", I, N, {}, fk("downloads", "SET NULL")), col("total_size_bytes", I, false, "0"),
         col("object_count", I, false, "0"), col("status", T, false, "'active'"), col("encrypted_metadata", BL),
         now("created_at"), now("vaulted_at"), col("last_opened_at", D, N)},
        {id}));
    t.push_back(def("vault_objects", "VaultObject", true,
        {col("id", T), col("vault_item_id", T, false, {}, fk("vault_items", "CASCADE")), col("role", T, false, "'primary'"),
         col("cipher_size_bytes", I, false, "0"), col("status", T, false, "'active'"), now("created_at")},
        {id}));
    // vault_item_id has no reference, so an operation can name an item whose row is already gone
    // or not yet written.
    t.push_back(def("vault_operations", "VaultOperation", true,
        {col("id", T), col("vault_item_id", T, N), col("kind", T), col("phase", T), col("commit_started", B, false, "0"),
         col("detail_json", T, N), now("created_at"), now("updated_at")},
        {id}));
    // Here the download cascades, unlike in vault_items: deleting it deletes the reservation too.
    // vault_item_id is unique, which allows one reservation per item, but it is not tied to a row
    // of vault_items.
    t.push_back(def("vault_capacity_reservations", "VaultCapacityReservation", true,
        {col("id", T), col("command_id", T, false, {}, QStringLiteral("UNIQUE")), col("lease_id", T, N),
         col("vault_item_id", T, false, {}, QStringLiteral("UNIQUE")),
         col("download_id", I, N, {}, fk("downloads", "CASCADE")), col("kind", T), col("phase", T, false, "'reserved'"),
         now("created_at"), now("updated_at")},
        {id}));
    t.push_back(def("vault_capacity_locks", "VaultCapacityLock", true, {col("id", I), col("revision", I, false, "0")}, {id}));
    // A table of a single row: the check allows only id 1, the default supplies it, and the
    // primary key refuses a second one.
    t.push_back(def("download_history_revisions", "DownloadHistoryRevisionRow", false,
        {col("id", I, false, "1"), col("membership", I, false, "0"), col("lifecycle", I, false, "0"),
         col("metadata", I, false, "0"), now("updated_at")},
        {id}, {}, {QStringLiteral("CHECK (id = 1)")}));
    return t;
}
} // namespace

const std::vector<TableDef>& tables()
{
    // Built on the first call, and once even if threads arrive together. The vector does not
    // change afterwards, so references into it stay valid. Since build() reads constants of this
    // namespace, do not call this from the static initialiser of another source file.
    static const std::vector<TableDef> all = build();
    return all;
}

// Compares names exactly, including case, and returns a reference into the shared list. Migrations
// look tables up here by name, so renaming or removing an entry makes such a step throw.
const TableDef& table(const QString& name)
{
    for (const auto& t : tables())
        if (t.name == name)
            return t;
    throw std::out_of_range("unknown table " + name.toStdString());
}

// Yields one rule per matching column, not per table: user_playlist_items gives three, two
// cascading from user_playlists and media_items and one set-null from downloads. Only direct pairs
// are listed; a chain of deletes has to be followed by the caller.
std::vector<Propagation> propagationRules()
{
    // The match is not anchored, so a constraint with UNIQUE before the reference is found too.
    // RESTRICT is left out of the pattern because such a delete is refused and changes no child.
    static const QRegularExpression reference(QStringLiteral("REFERENCES (\\w+) \\(id\\) ON DELETE (CASCADE|SET NULL)"));
    std::vector<Propagation> rules;
    for (const auto& t : tables())
        for (const auto& c : t.columns)
            if (const auto m = reference.match(c.constraint); m.hasMatch())
                rules.push_back({m.captured(1), t.name, m.captured(2) == QStringLiteral("CASCADE")});
    return rules;
}

} // namespace korvel::AppSchema
