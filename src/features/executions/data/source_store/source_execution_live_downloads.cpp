/*
 * Applies what a live download reports back to the item and execution behind it. Both methods look
 * the item up by its download id and go through runnableOutbox, so an execution that is being
 * cancelled or has ended is left alone. A real start queues a liveStarted entry in the session's
 * notification document, which the notification claims later read. A deferred start sends the item
 * back to live watching, pauses the download and empties that document.
 */
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "core/utils/json_fields.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/executions/data/playlist_store/playlist_execution_tables.h"
#include "features/executions/data/source_store/source_execution_outbox.h"
#include "features/executions/data/source_store/source_execution_store.h"
#include "features/source_execution/domain/live_watch_cadence_policy.h"

namespace korvel {

using namespace PlaylistExecutionTables;

namespace {

struct LiveItem {
    QString executionId;
    QString videoId;
    QString mediaKey;
};

// The one item of the download with one of the live statuses; more than one is a state error.
std::optional<LiveItem> liveItemOfDownload(DatabaseSession& db, qint64 downloadId, const QString& statuses)
{
    // The statuses text becomes part of the SQL, so it has to be a literal list in parentheses;
    // only the download id is bound.
    const std::optional<TableRow> row =
        db.singleRow(kItems, QStringLiteral("download_id = ? AND live_status IN ") + statuses, {downloadId});
    if (!row)
        return std::nullopt;
    LiveItem item;
    item.executionId = row->text(QStringLiteral("execution_id"));
    item.videoId = row->text(QStringLiteral("video_id"));
    item.mediaKey = row->optText(QStringLiteral("canonical_media_id")).value_or(QString());
    // An empty canonical id counts as missing: with canonical_media_id '' and video_id 'v1' the
    // key is 'v1'.
    if (item.mediaKey.isEmpty())
        item.mediaKey = item.videoId;
    return item;
}

// The execution's outbox document, or none when it may no longer change.
std::optional<std::optional<QString>> runnableOutbox(DatabaseSession& db, const QString& executionId)
{
    const SqlRows rows = db.connection().select(
        QStringLiteral("SELECT state, control_intent, notification_state_json FROM playlist_execution_sessions WHERE id = ?"),
        {executionId});
    // A pause intent does not block the change; a missing row, a cancel intent or a terminal state
    // does.
    if (rows.empty() || rows.front().at(1).toText() == QLatin1String("cancel")
        || isTerminalSessionState(rows.front().at(0).toText()))
        return std::nullopt;
    // The outer optional is set even when the column is NULL, so callers can tell a runnable
    // execution without a document from one that must not change.
    return rows.front().at(2).optText();
}

QString utcIsoText(const QDateTime& at)
{
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

} // namespace

bool SourceExecutionStore::markLiveDownloadStarted(DatabaseSession& db, qint64 downloadId,
                                                   const QDateTime& startedAt)
{
    const auto item = liveItemOfDownload(db, downloadId, QStringLiteral("('is_live', 'was_live')"));
    if (!item)
        return false;
    const auto stored = runnableOutbox(db, item->executionId);
    if (!stored)
        return false;
    const QString fingerprint = QStringLiteral("v1:liveStarted:") + item->mediaKey;
    Json document = SourceExecutionOutbox::decode(*stored);
    const Json entry = SourceExecutionOutbox::nested(document, "liveStarted");
    const QString delivery = JsonLenient::textOr(entry, "delivery");
    // Repeated start reports for the same media queue one entry. An entry with another
    // fingerprint, or one marked superseded, is replaced by a new pending one.
    if (JsonLenient::textOr(entry, "fingerprint") == fingerprint &&
        (delivery == QLatin1String("pending") || delivery == QLatin1String("delivered")))
        return false;
    document["liveStarted"] = Json{{"fingerprint", fingerprint.toStdString()},
                                   {"delivery", "pending"},
                                   {"startedAt", utcIsoText(startedAt).toStdString()}};
    // claimPendingLiveStartedNotifications searches the stored text for this flag.
    document["liveStartedPending"] = true;
    // The aggregate claim considers a NULL document or one whose text has a pending delivery.
    // Without this default, delivering the live entry would leave a document that matches neither,
    // and the final notification would not be found.
    if (!document.contains("delivery"))
        document["delivery"] = "pending";
    db.connection().write(TableChange::update, kSessions,
                          QStringLiteral("UPDATE playlist_execution_sessions SET notification_state_json = ?,"
                                         " updated_at = ? WHERE id = ?"),
                          {SourceExecutionOutbox::encode(document), startedAt, item->executionId});
    return true;
}

bool SourceExecutionStore::requeueLiveStartupDeferred(DatabaseSession& db, qint64 downloadId, const QDateTime& now)
{
    const auto item = liveItemOfDownload(db, downloadId, QStringLiteral("('is_live')"));
    if (!item || !runnableOutbox(db, item->executionId))
        return false;
    auto& sql = db.connection();
    if (!DownloadSql::getDownloadById(db, downloadId))
        return false;
    // The download id in the condition keeps an item that has since been linked to another
    // download from being reset. Clearing the owner and lease columns lets claimDueLiveProbe take
    // the item once next_probe_at is reached.
    const qint64 changed = sql.write(
        TableChange::update, kItems,
        QStringLiteral("UPDATE playlist_execution_items SET state = 'skeleton', trigger_kind = 'liveWatch',"
                       " next_probe_at = ?, archive_fallback_state = 'startup_grace_retry', updated_at = ?,"
                       " error_message = NULL, runtime_owner_id = NULL, runtime_attempt_id = NULL,"
                       " runtime_claimed_at = NULL, probe_lease_owner_id = NULL, probe_lease_expires_at = NULL"
                       " WHERE execution_id = ? AND video_id = ? AND download_id = ?"),
        {LiveWatchCadencePolicy::startupGraceRetryAt(item->mediaKey, now), now, item->executionId, item->videoId,
         downloadId});
    if (changed != 1)
        return false;
    DownloadSql::pauseForLiveRetry(db, downloadId, std::nullopt, now);
    // Emptying the document also drops the liveStarted fingerprint, so a later successful start is
    // announced again. A paused execution keeps its state.
    sql.write(TableChange::update, kSessions,
              QStringLiteral("UPDATE playlist_execution_sessions SET state = CASE WHEN control_intent = 'pause' THEN state"
                             " ELSE 'active' END, notification_state_json = NULL, terminal_at = NULL, updated_at = ?"
                             " WHERE id = ?"),
              {now, item->executionId});
    return true;
}

} // namespace korvel
