/*
 * Checks an explicit selection of items and stores it as one execution row with its item rows. The
 * submission id makes storing repeatable: an unknown id inserts, while a known one is compared
 * with what was stored and either returns the existing execution or is refused. The insert and the
 * comparison mirror each other, with the same fallbacks, spellings and time window, so a change to
 * how a column is written needs the same change in its check. Refusals leave as exceptions that
 * carry a short code.
 */
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/executions/data/playlist_store/playlist_execution_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_tables.h"
#include "features/executions/data/source_store/source_execution_store.h"
#include "features/source_execution/domain/source_execution_acceptance_conflict.h"

#include <QSet>
#include <QStringList>

namespace korvel {

using namespace PlaylistExecutionTables;

namespace {

// A live-watch item is watched for at most a week from its acceptance.
constexpr qint64 kLiveWatchWindowSeconds = 7 * 24 * 60 * 60;
// Each item binds 18 values, so a full batch binds 4500; SQLite limits the parameters of one
// statement. A selection of 600 items is written as 250, 250 and 100.
constexpr int kAcceptedItemInsertBatch = 250;

[[noreturn]] void refuseAcceptance(const char* code)
{
    throw SourceExecutionAcceptanceConflict(QString::fromLatin1(code));
}

// These spellings are written to the row and compared on a repeated delivery. Changing one would
// make rows stored earlier look like a different payload.
QString storedSourceKind(SourceKind kind)
{
    switch (kind) {
    case SourceKind::singleMedia:
        return QStringLiteral("single_media");
    case SourceKind::fixedCollection:
        return QStringLiteral("fixed_collection");
    case SourceKind::invocationSnapshot:
        return QStringLiteral("invocation_snapshot");
    case SourceKind::search:
        return QStringLiteral("search");
    case SourceKind::channel:
        return QStringLiteral("channel");
    case SourceKind::author:
        return QStringLiteral("author");
    case SourceKind::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace

// Throws on the first rule broken, so the order of the checks decides which code is reported. It
// touches no database.
void SourceExecutionStore::validateExplicitAcceptance(const SourceExecutionAcceptance& acceptance)
{
    if (acceptance.executionId.trimmed().isEmpty() || acceptance.submissionId.trimmed().isEmpty())
        refuseAcceptance("execution_and_submission_ids_are_required");
    if (acceptance.items.isEmpty())
        refuseAcceptance("empty_selection");
    QSet<std::pair<QString, QString>> identities;
    QSet<int> positions;
    for (const SourceExecutionAcceptedItem& item : acceptance.items) {
        if (item.canonicalMediaId.trimmed().isEmpty() || item.url.trimmed().isEmpty())
            refuseAcceptance("item_identity_and_url_are_required");
        // Platform and media id count together: the same media id from two platforms is two items,
        // and itemKeys() later gives them different keys.
        const std::pair<QString, QString> identity{name(item.platform), item.canonicalMediaId};
        if (identities.contains(identity))
            refuseAcceptance("duplicate_item_identity");
        identities.insert(identity);
        // Positions may have gaps, so 0, 2, 5 passes, but 0, 2, 2 is refused.
        if (item.position < 0 || positions.contains(item.position))
            refuseAcceptance("invalid_or_duplicate_item_position");
        positions.insert(item.position);
    }
}

void SourceExecutionStore::validateExplicitBatch(const QList<SourceExecutionAcceptance>& acceptances)
{
    if (acceptances.isEmpty())
        refuseAcceptance("empty_batch");
    // Each acceptance is checked alone first, so a faulty item is reported before a conflict
    // between the acceptances.
    for (const SourceExecutionAcceptance& acceptance : acceptances)
        validateExplicitAcceptance(acceptance);
    QSet<QString> executionIds;
    QSet<QString> submissionIds;
    QSet<QString> batchIds;
    bool everyBatchIdGiven = true;
    for (const SourceExecutionAcceptance& acceptance : acceptances) {
        executionIds.insert(acceptance.executionId);
        submissionIds.insert(acceptance.submissionId);
        const QString batchId = acceptance.batchSubmissionId.value_or(QString()).trimmed();
        // The flag is needed beside the set: if no acceptance had a batch id, the set would hold
        // just the empty string and its size of 1 would look like a shared id.
        everyBatchIdGiven = everyBatchIdGiven && !batchId.isEmpty();
        batchIds.insert(batchId);
    }
    // A set drops repeats, so a smaller size shows a duplicate: three acceptances with two
    // different execution ids give 2 against 3.
    if (executionIds.size() != acceptances.size() || submissionIds.size() != acceptances.size())
        refuseAcceptance("duplicate_batch_execution_or_submission_id");
    if (!everyBatchIdGiven || batchIds.size() != 1)
        refuseAcceptance("batch_submission_id_must_be_shared");
}

namespace {

// Keeps the order of the items. The stored list is later compared with this one element by
// element, so the same ids in another order do not match.
QStringList acceptedMediaIds(const SourceExecutionAcceptance& acceptance)
{
    QStringList ids;
    for (const SourceExecutionAcceptedItem& item : acceptance.items)
        ids << item.canonicalMediaId;
    return ids;
}

void insertAcceptedSession(DatabaseSession& db, const SourceExecutionAcceptance& a, const QDateTime& now)
{
    const qint64 itemCount = a.items.size();
    // The values follow the column list by position, with 'preparing', 'explicit', 'run' and
    // 'pending' written into the text and not bound. Two values are bound twice on purpose of the
    // columns: the canonical source id also fills source_playlist_id, and the item count fills
    // both resolved_total and accepted_item_count.
    db.connection().write(
        TableChange::insert, kSessions,
        QStringLiteral("INSERT INTO playlist_execution_sessions (id, source_kind, source_platform, canonical_source_id,"
                       " canonical_source_url, submission_id, batch_submission_id, source_playlist_id, source_url,"
                       " title, thumbnail, uploader, reported_total, resolved_total, state, selection_mode,"
                       " selected_video_ids_json, default_preset_json, create_folder, create_player_playlist,"
                       " accepted_item_count, history_projection, requested_action, control_intent, destination_path,"
                       " requested_collection_name, requested_player_playlist_name, organization_state, created_at,"
                       " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'preparing', 'explicit', ?, ?,"
                       " ?, ?, ?, ?, ?, 'run', ?, ?, ?, 'pending', ?, ?)"),
        {a.executionId, storedSourceKind(a.sourceKind), name(a.sourcePlatform), a.canonicalSourceId,
         a.canonicalSourceUrl.value_or(a.sourceUrl), a.submissionId, a.batchSubmissionId, a.canonicalSourceId,
         a.sourceUrl, a.title, a.thumbnail, a.uploader, a.reportedTotal, itemCount,
         PlaylistExecutionRows::encodeIdList(acceptedMediaIds(a)), a.defaultPresetJson,
         a.organization.wantsLibraryFolder(), a.organization.wantsPlayerPlaylist(), itemCount,
         toString(a.historyProjection()), wireValue(a.requestedAction), a.organization.destinationPath,
         a.organization.requestedCollectionName, a.organization.requestedPlayerPlaylistName, now, now});
}

// The key of each item within its execution (the stored video_id). One media
// id may come from two platforms; the first keeps the bare id, as every item
// did before, and a later one is qualified by its platform. The media id
// itself is always stored in canonical_media_id.
QStringList itemKeys(const QList<SourceExecutionAcceptedItem>& items)
{
    QSet<QString> taken;
    QStringList keys;
    for (const SourceExecutionAcceptedItem& item : items) {
        QString key = item.canonicalMediaId;
        if (taken.contains(key))
            key = name(item.platform) + QLatin1Char(':') + item.canonicalMediaId;
        // Needed when the qualified key is itself taken, because a media id may look like one.
        // With "b:x" and "x" already used, item "x" of platform b first tries "b:x" and then gets
        // "b:x#2".
        for (int n = 2; taken.contains(key); ++n)
            key = name(item.platform) + QLatin1Char(':') + item.canonicalMediaId + QLatin1Char('#') + QString::number(n);
        taken.insert(key);
        keys << key;
    }
    return keys;
}

// Writes one batch as a single multi-row INSERT. items and keys run in parallel, so both must be
// cut at the same places.
void insertAcceptedItems(DatabaseSession& db, const QString& executionId,
                         const QList<SourceExecutionAcceptedItem>& items, const QStringList& keys, const QDateTime& now)
{
    const QDateTime watchDeadline = now.addSecs(kLiveWatchWindowSeconds);
    QStringList rows;
    SqlArgs args;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const SourceExecutionAcceptedItem& item = items.at(i);
        // A watched item has its first probe due at the time of acceptance and gets a deadline;
        // for other items both columns stay null. Together with the state 'skeleton' this makes a
        // new watched item count as waiting in activitySnapshot().
        const bool watched = item.triggerKind == SourceExecutionTriggerKind::liveWatch;
        // One group of placeholders for each item; its 18 marks must match the 18 values appended
        // next, or all later rows would shift.
        rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, 'skeleton', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        args.insert(args.end(),
                    {executionId, keys.at(i), name(item.platform), item.canonicalMediaId, item.url,
                     item.canonicalUrl.value_or(item.url), item.position, item.title, item.author, item.thumbnail,
                     item.requestedPresetJson, toString(item.triggerKind), item.liveStatus, item.scheduledStartAt,
                     watched ? SqlValue(now) : SqlValue(), watched ? SqlValue(watchDeadline) : SqlValue(), now, now});
    }
    db.connection().write(TableChange::insert, kItems,
                          QStringLiteral("INSERT INTO playlist_execution_items (execution_id, video_id, source_platform,"
                                         " canonical_media_id, raw_url, canonical_url, position, state, title, author,"
                                         " thumbnail, requested_preset_json, trigger_kind, live_status,"
                                         " scheduled_start_at, next_probe_at, watch_deadline_at, created_at,"
                                         " updated_at) VALUES ")
                              + rows.join(QStringLiteral(", ")),
                          args);
}

// Source metadata (title, thumbnail, uploader, totals) may change between
// two deliveries of one submission; what the execution does may not.
bool storedSessionMatches(const TableRow& row, const SourceExecutionAcceptance& a)
{
    // Absent optionals compare as absent, so leaving out a destination path that was given the
    // first time is a difference. The canonical URL falls back to the source URL exactly as on
    // insert.
    const SourceExecutionOrganizationRequest& organization = a.organization;
    return row.text(QStringLiteral("id")) == a.executionId
        && row.optText(QStringLiteral("batch_submission_id")) == a.batchSubmissionId
        && row.text(QStringLiteral("source_kind")) == storedSourceKind(a.sourceKind)
        && row.text(QStringLiteral("source_platform")) == name(a.sourcePlatform)
        && row.optText(QStringLiteral("canonical_source_id")) == a.canonicalSourceId
        && row.optText(QStringLiteral("canonical_source_url")) == a.canonicalSourceUrl.value_or(a.sourceUrl)
        && row.text(QStringLiteral("source_url")) == a.sourceUrl
        && row.text(QStringLiteral("default_preset_json")) == a.defaultPresetJson
        && row.integer(QStringLiteral("accepted_item_count")) == a.items.size()
        && row.optText(QStringLiteral("destination_path")) == organization.destinationPath
        && row.optText(QStringLiteral("requested_collection_name")) == organization.requestedCollectionName
        && row.optText(QStringLiteral("requested_player_playlist_name")) == organization.requestedPlayerPlaylistName
        && PlaylistExecutionRows::decodeIdList(row.optText(QStringLiteral("selected_video_ids_json")))
               == acceptedMediaIds(a);
}

bool storedItemMatches(const TableRow& row, const SourceExecutionAcceptedItem& item)
{
    // Times are stored as whole seconds and compared as stored.
    const SqlValue& createdAt = row.value(QStringLiteral("created_at"));
    const bool watched = item.triggerKind == SourceExecutionTriggerKind::liveWatch;
    // A repeated delivery arrives later than the first, so the expected times are worked out from
    // the row's own created_at and not from the clock. A watched item created at 1000 is expected
    // to have its probe at 1000 and its deadline at 605800, which is 604800 seconds later.
    const SqlValue probeAt = watched ? createdAt : SqlValue();
    const SqlValue deadline = watched ? SqlValue(createdAt.toInt() + kLiveWatchWindowSeconds) : SqlValue();
    // Where canonical_media_id or raw_url is null, video_id or canonical_url stands in for it.
    // video_id is not compared otherwise, since it may hold a qualified key instead of the plain
    // media id.
    return row.integer(QStringLiteral("position")) == item.position
        && row.text(QStringLiteral("source_platform")) == name(item.platform)
        && row.optText(QStringLiteral("canonical_media_id")).value_or(row.text(QStringLiteral("video_id")))
               == item.canonicalMediaId
        && row.optText(QStringLiteral("raw_url")).value_or(row.text(QStringLiteral("canonical_url"))) == item.url
        && row.text(QStringLiteral("canonical_url")) == item.canonicalUrl.value_or(item.url)
        && row.optText(QStringLiteral("title")) == item.title && row.optText(QStringLiteral("author")) == item.author
        && row.optText(QStringLiteral("thumbnail")) == item.thumbnail
        && row.optText(QStringLiteral("requested_preset_json")) == item.requestedPresetJson
        && row.optText(QStringLiteral("trigger_kind")) == toString(item.triggerKind)
        && row.optText(QStringLiteral("live_status")) == item.liveStatus
        && !row.optText(QStringLiteral("flat_metadata_json")) && !row.optInteger(QStringLiteral("archive_deadline_at"))
        && row.value(QStringLiteral("scheduled_start_at")) == SqlValue(item.scheduledStartAt)
        && row.value(QStringLiteral("next_probe_at")) == probeAt
        && row.value(QStringLiteral("watch_deadline_at")) == deadline;
}

bool storedItemsMatch(const std::vector<TableRow>& rows, const QList<SourceExecutionAcceptedItem>& items)
{
    // Comparing the sizes first keeps the access by index below within the rows.
    if (rows.size() != size_t(items.size()))
        return false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!storedItemMatches(rows.at(size_t(i)), items.at(i)))
            return false;
    }
    return true;
}

} // namespace

// Runs inside the caller's transaction, so two deliveries of one submission
// can't both insert.
SourceExecutionAcceptanceResult SourceExecutionStore::storeExplicitAcceptance(DatabaseSession& db,
                                                                          const SourceExecutionAcceptance& a)
{
    // The lookup uses the submission id and not the execution id. Nothing is validated here; the
    // rules of validateExplicitAcceptance() have to hold already.
    const std::optional<TableRow> stored = db.singleRow(kSessions, QStringLiteral("submission_id = ?"), {a.submissionId});
    if (!stored) {
        // One time serves the session and all batches, so the watched items of an execution share
        // the same deadline.
        const QDateTime now = db.now();
        insertAcceptedSession(db, a, now);
        // Keys are worked out over the whole selection before it is cut into batches. Done for
        // each batch alone, equal media ids from two platforms in different batches would both get
        // the bare id.
        const QStringList keys = itemKeys(a.items);
        for (qsizetype start = 0; start < a.items.size(); start += kAcceptedItemInsertBatch)
            insertAcceptedItems(db, a.executionId, a.items.mid(start, kAcceptedItemInsertBatch),
                                keys.mid(start, kAcceptedItemInsertBatch), now);
        // The flag tells the two outcomes apart: false for an execution stored now, true further
        // down for one that was already there.
        return {a.executionId, false};
    }
    const QString storedId = stored->text(QStringLiteral("id"));
    const std::vector<TableRow> items =
        db.rows(kItems, QStringLiteral("WHERE execution_id = ? ORDER BY position ASC"), {storedId});
    // The execution id is part of the comparison, so repeating a submission under a new execution
    // id is refused too. Nothing is written on this path, whether it matches or not.
    if (!storedSessionMatches(*stored, a) || !storedItemsMatch(items, a.items))
        refuseAcceptance("submission_id_reused_with_different_payload");
    return {storedId, true};
}

} // namespace korvel
