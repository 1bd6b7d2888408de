/*
 * Claims and confirms the notifications of an execution, using the JSON document stored in its
 * session row as an outbox. The aggregate entry lives at the top level of the document and the
 * live entry under "liveStarted"; each has a fingerprint, a delivery state and, while claimed, an
 * ownerId. A claim method writes the owner and returns the notification, and
 * markAggregateNotificationDelivered accepts it only if fingerprint and owner still match. Another
 * owner may take over an entry that is still pending, after which the earlier claim can no longer
 * be confirmed.
 */
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "core/utils/json_fields.h"
#include "features/executions/data/playlist_store/playlist_execution_tables.h"
#include "features/executions/data/source_store/source_execution_outbox.h"
#include "features/executions/data/source_store/source_execution_store.h"


namespace korvel {

using namespace PlaylistExecutionTables;
using NotificationKind = SourceExecutionAggregateNotificationKind;

namespace {

// Items in needs_attention and missed count as failed. Items still in progress appear only in
// total, so the other four need not add up to it.
struct ItemCounts {
    qint64 total = 0;
    qint64 completed = 0;
    qint64 failed = 0;
    qint64 skipped = 0;
    qint64 cancelled = 0;
};

ItemCounts aggregateItemCounts(DatabaseSession& db, const QString& executionId)
{
    const SqlRows rows = db.connection().select(
        QStringLiteral("SELECT COUNT(video_id), SUM(state = 'completed'),"
                       " SUM(state IN ('failed', 'needs_attention', 'missed')), SUM(state = 'skipped'),"
                       " SUM(state = 'cancelled') FROM playlist_execution_items WHERE execution_id = ?"),
        {executionId});
    ItemCounts counts;
    if (rows.empty())
        return counts;
    // Without matching items SQLite still returns one row, with COUNT 0 but every SUM NULL, so
    // NULL is read as 0.
    const auto count = [&rows](int column) { return rows.front().at(column).isNull() ? 0 : rows.front().at(column).toInt(); };
    counts.total = count(0);
    counts.completed = count(1);
    counts.failed = count(2);
    counts.skipped = count(3);
    counts.cancelled = count(4);
    return counts;
}

// Looks for the diskFull prefix in the message of an unsuccessful item, in its directly linked
// download, and in the downloads listed in download_ids_json. The CASE keeps json_each away from
// text that is not a JSON array, since malformed JSON would make the whole query fail.
bool hasDiskFullFailure(DatabaseSession& db, const QString& executionId)
{
    return !db.connection()
                .select(QStringLiteral(
                            "SELECT 1 FROM playlist_execution_items i WHERE i.execution_id = ?"
                            " AND i.state IN ('failed', 'needs_attention', 'missed') AND ("
                            " i.error_message LIKE 'diskFull:%'"
                            " OR EXISTS (SELECT 1 FROM downloads d WHERE d.id = i.download_id AND d.status = 'failed'"
                            "  AND d.error_message LIKE 'diskFull:%')"
                            " OR CASE WHEN json_valid(i.download_ids_json) AND json_type(i.download_ids_json) = 'array'"
                            "  THEN EXISTS (SELECT 1 FROM json_each(i.download_ids_json) j JOIN downloads d ON d.id = j.value"
                            "  WHERE j.type = 'integer' AND d.status = 'failed' AND d.error_message LIKE 'diskFull:%')"
                            "  ELSE 0 END) LIMIT 1"),
                        {executionId})
                .empty();
}

std::optional<NotificationKind> kindOfState(const QString& state)
{
    if (state == QLatin1String("completed"))
        return NotificationKind::completed;
    if (state == QLatin1String("completed_with_errors"))
        return NotificationKind::completedWithErrors;
    if (state == QLatin1String("failed"))
        return NotificationKind::failed;
    if (state == QLatin1String("needs_attention"))
        return NotificationKind::needsAttention;
    // Every other state, 'cancelled' included, has no aggregate notification.
    return std::nullopt;
}

// Replaces the whole document, so callers change a decoded copy of the current one; otherwise the
// aggregate entry would wipe the live one or the reverse. updated_at is left alone.
void writeOutbox(DatabaseSession& db, const QString& executionId, const Json& document)
{
    db.connection().write(TableChange::update, kSessions,
                          QStringLiteral("UPDATE playlist_execution_sessions SET notification_state_json = ? WHERE id = ?"),
                          {SourceExecutionOutbox::encode(document), executionId});
}

} // namespace

// Returns each finished group execution whose current outcome this owner has not claimed yet and
// which has not been delivered. Asking again with the same ownerId does not return the same
// outcome twice.
QList<SourceExecutionAggregateNotification>
SourceExecutionStore::claimPendingAggregateNotifications(DatabaseSession& db, const QString& ownerId)
{
    QList<SourceExecutionAggregateNotification> claimed;
    // The text search is only a first filter: it also matches a pending delivery inside
    // "liveStarted". The checks on the decoded document below decide.
    const SqlRows rows = db.connection().select(QStringLiteral(
        "SELECT id, title, state, notification_state_json FROM playlist_execution_sessions"
        " WHERE history_projection = 'group'"
        " AND state IN ('completed', 'completed_with_errors', 'needs_attention', 'failed')"
        " AND (notification_state_json IS NULL OR instr(notification_state_json, '\"delivery\":\"pending\"') > 0)"));
    for (const SqlRow& row : rows) {
        const QString executionId = row.at(0).toText();
        Json document = SourceExecutionOutbox::decode(row.at(3).optText());
        if (JsonLenient::optionalBool(document, "legacyBaseline").value_or(false))
            continue;
        const std::optional<NotificationKind> kind = kindOfState(row.at(2).toText());
        const ItemCounts counts = aggregateItemCounts(db, executionId);
        if (!kind || counts.total == 0)
            continue;
        const bool diskFull = counts.failed > 0 && hasDiskFullFailure(db, executionId);
        // Describes the outcome, so a changed outcome counts as a new notification. For a kind K
        // with 5 items, of which 3 completed, 1 failed and 1 was skipped, without a full disk, it
        // reads v1:K:5:3:1:1:0:false.
        const QString fingerprint = QStringList{QStringLiteral("v1"), toString(*kind), QString::number(counts.total),
                                                QString::number(counts.completed), QString::number(counts.failed),
                                                QString::number(counts.skipped), QString::number(counts.cancelled),
                                                diskFull ? QStringLiteral("true") : QStringLiteral("false")}
                                        .join(QLatin1Char(':'));
        const QString delivery = JsonLenient::textOr(document, "delivery");
        // A delivered outcome is final for every owner. A pending one is skipped only for the
        // owner that already holds it, so a different owner can pick up a claim that was never
        // confirmed.
        if (JsonLenient::textOr(document, "fingerprint") == fingerprint &&
            (delivery == QLatin1String("delivered") ||
             (delivery == QLatin1String("pending") && JsonLenient::textOr(document, "ownerId") == ownerId)))
            continue;
        document.erase("legacyBaseline");
        document["fingerprint"] = fingerprint.toStdString();
        document["delivery"] = "pending";
        document["ownerId"] = ownerId.toStdString();
        writeOutbox(db, executionId, document);
        claimed << SourceExecutionAggregateNotification{executionId, row.at(1).toText(), *kind, counts.total,
                                                        counts.completed, counts.skipped, fingerprint, ownerId, diskFull};
    }
    return claimed;
}

// Claims pending liveStarted entries and tidies the liveStartedPending flag on the way, so that
// settled documents drop out of the search.
QList<SourceExecutionAggregateNotification>
SourceExecutionStore::claimPendingLiveStartedNotifications(DatabaseSession& db, const QString& ownerId)
{
    QList<SourceExecutionAggregateNotification> claimed;
    // The second condition finds documents that have a live entry but no flag yet. The closing
    // quote in the search text keeps "liveStartedPending" from passing for "liveStarted". A NULL
    // document matches neither condition.
    const SqlRows rows = db.connection().select(QStringLiteral(
        "SELECT id, title, state, accepted_item_count, notification_state_json FROM playlist_execution_sessions"
        " WHERE instr(notification_state_json, '\"liveStartedPending\":true') > 0"
        " OR (instr(notification_state_json, '\"liveStarted\"') > 0"
        "  AND instr(notification_state_json, '\"liveStartedPending\"') = 0)"));
    for (const SqlRow& row : rows) {
        const QString executionId = row.at(0).toText();
        Json document = SourceExecutionOutbox::decode(row.at(4).optText());
        Json entry = SourceExecutionOutbox::nested(document, "liveStarted");
        const bool wasFlagged = JsonLenient::optionalBool(document, "liveStartedPending").value_or(false);
        if (JsonLenient::textOr(entry, "delivery") != QLatin1String("pending")) {
            if (!wasFlagged)
                continue;
            // The entry is already settled, so only the outdated flag has to go.
            document["liveStartedPending"] = false;
            writeOutbox(db, executionId, document);
            continue;
        }
        document["liveStartedPending"] = true;
        const QString fingerprint = JsonLenient::textOr(entry, "fingerprint");
        if (isTerminalSessionState(row.at(2).toText())) {
            // The execution ended before the start was confirmed, so the start is no longer
            // announced. The superseded mark does not count as a duplicate in
            // markLiveDownloadStarted.
            entry["delivery"] = "superseded";
            document["liveStarted"] = entry;
            document["liveStartedPending"] = false;
            writeOutbox(db, executionId, document);
        } else if (JsonLenient::textOr(entry, "ownerId") != ownerId && !fingerprint.isEmpty()) {
            entry["ownerId"] = ownerId.toStdString();
            document["liveStarted"] = entry;
            writeOutbox(db, executionId, document);
            // A live start has no outcome yet: the accepted item count, or 0 when NULL, stands in
            // for the total, and the completed and skipped counts are 0.
            claimed << SourceExecutionAggregateNotification{executionId, row.at(1).toText(), NotificationKind::liveStarted,
                                                            row.at(3).isNull() ? 0 : row.at(3).toInt(), 0, 0,
                                                            fingerprint, ownerId, false};
        } else if (JsonLenient::textOr(entry, "ownerId") != ownerId) {
            // An entry without a fingerprint is not handed out; clearing the flag stops it from
            // being found on every call.
            document["liveStartedPending"] = false;
            writeOutbox(db, executionId, document);
        } else if (!wasFlagged) {
            // This owner already holds the entry, so it is not returned again; only the missing
            // flag is stored.
            writeOutbox(db, executionId, document);
        }
    }
    return claimed;
}

// Returns false when the execution is gone or the claim has been replaced or already confirmed, so
// a second call for the same notification changes nothing.
bool SourceExecutionStore::markAggregateNotificationDelivered(DatabaseSession& db,
                                                              const SourceExecutionAggregateNotification& notification)
{
    const SqlRows rows = db.connection().select(
        QStringLiteral("SELECT notification_state_json FROM playlist_execution_sessions WHERE id = ?"),
        {notification.executionId});
    if (rows.empty())
        return false;
    Json document = SourceExecutionOutbox::decode(rows.front().at(0).optText());
    const auto holdsClaim = [&notification](const Json& object) {
        return JsonLenient::textOr(object, "fingerprint") == notification.fingerprint &&
               JsonLenient::textOr(object, "delivery") == QLatin1String("pending") &&
               JsonLenient::textOr(object, "ownerId") == notification.ownerId;
    };
    if (notification.kind == NotificationKind::liveStarted) {
        if (!holdsClaim(SourceExecutionOutbox::nested(document, "liveStarted")))
            return false;
        // Drops ownerId and startedAt but keeps the fingerprint, by which markLiveDownloadStarted
        // recognises a start that was already announced.
        document["liveStarted"] = Json{{"fingerprint", notification.fingerprint.toStdString()}, {"delivery", "delivered"}};
        document["liveStartedPending"] = false;
    } else {
        if (!holdsClaim(document))
            return false;
        // The fingerprint stays in place, so the next aggregate claim can see that this outcome
        // was delivered.
        document["delivery"] = "delivered";
        document.erase("ownerId");
    }
    writeOutbox(db, notification.executionId, document);
    return true;
}

// True when the download belongs to an execution shown as a group. The aggregate claim covers just
// those executions, so other downloads keep their own notification.
bool SourceExecutionStore::suppressIndividualNotificationForDownload(DatabaseSession& db, qint64 downloadId)
{
    return !db.connection()
                .select(QStringLiteral("SELECT 1 FROM playlist_execution_items i"
                                       " JOIN playlist_execution_sessions s ON s.id = i.execution_id"
                                       " WHERE i.download_id = ? AND s.history_projection = 'group' LIMIT 1"),
                        {downloadId})
                .empty();
}

} // namespace korvel
