/*
 * Reads sessions and items back as typed values and builds the per-run figures for the history.
 * Plain lookups go through db.rows and the row converters, while historySummaries computes its
 * counts in one aggregate SELECT and copies the columns into a summary by name. Nothing is cached
 * here, so a call reflects the tables at that moment. The one write removes a session row.
 */
#include "features/executions/data/playlist_store/playlist_execution_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_item_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_session_reads.h"
#include "features/executions/data/playlist_store/playlist_execution_store.h"
#include "features/executions/data/playlist_store/playlist_execution_tables.h"

#include "core/database/database_session.h"
#include "core/database/sql_lists.h"
#include "core/database/sqlite_connection.h"

namespace korvel::PlaylistExecutionStore {

using namespace PlaylistExecutionTables;

namespace {

QList<PlaylistExecutionSession> sessionList(const std::vector<TableRow>& rows)
{
    QList<PlaylistExecutionSession> out;
    for (const TableRow& row : rows)
        out << PlaylistExecutionRows::toSession(row);
    return out;
}

std::optional<QString> summaryText(const SqlRow& row, const char* column)
{
    return row[QLatin1String(column)].optText();
}

} // namespace

std::optional<PlaylistExecutionSession> getSession(DatabaseSession& db, const QString& executionId)
{
    return readPlaylistExecutionSession(db, executionId);
}

// Pages follow position, so limit 50 with offset 100 yields the 101st to 150th items in that
// order. An offset past the end gives an empty list.
QList<PlaylistExecutionItem> getItemsPage(DatabaseSession& db, const QString& executionId, qint64 limit, qint64 offset)
{
    QList<PlaylistExecutionItem> items;
    for (const TableRow& row : db.rows(QStringLiteral("playlist_execution_items"),
                                       QStringLiteral("WHERE execution_id = ? ORDER BY position ASC LIMIT ? OFFSET ?"),
                                       {executionId, limit, offset}))
        items << PlaylistExecutionItemRows::toItem(row);
    return items;
}

QMap<QString, PlaylistExecutionSession> getSessionsByIds(DatabaseSession& db, const QSet<QString>& executionIds)
{
    QMap<QString, PlaylistExecutionSession> out;
    // Each id takes one bound parameter, so the set is split into chunks of kIdChunk and the
    // results are merged. Ids without a session are simply absent from the map.
    forChunks(QList<QString>(executionIds.cbegin(), executionIds.cend()), DatabaseSession::kIdChunk,
              [&](const QList<QString>& chunk) {
                  for (const PlaylistExecutionSession& session : sessionList(db.rows(
                           kSessions, QStringLiteral("WHERE id IN (%1)").arg(placeholders(1, int(chunk.size()))),
                           toArgs(chunk))))
                      out.insert(session.id, session);
              });
    return out;
}

QList<PlaylistExecutionSession> sessions(DatabaseSession& db)
{
    // The id breaks ties between equal creation times, which keeps the order repeatable.
    return sessionList(db.rows(kSessions, QStringLiteral("ORDER BY created_at DESC, id")));
}

QList<PlaylistExecutionSession> pendingItemSessions(DatabaseSession& db)
{
    // The end states are spelled out in SQL and not taken from isTerminal, so a new end state must
    // be added here too. Only the 50 newest matches are returned.
    return sessionList(db.rows(kSessions,
                               QStringLiteral("WHERE history_projection = 'item' AND state NOT IN ('completed',"
                                              " 'completed_with_errors', 'needs_attention', 'cancelled', 'failed')"
                                              " ORDER BY created_at DESC LIMIT 50")));
}

// Runs without a submission_id or without items have no entry, because of the WHERE clause and the
// inner join, so callers must handle a missing key.
QMap<QString, PlaylistExecutionHistorySummary> historySummaries(DatabaseSession& db)
{
    const QString live = QStringLiteral("i.trigger_kind = 'liveWatch'");
    // Only the item at position 0 yields a value and MIN skips the NULLs of the rest, so this
    // picks that item's column and not the smallest one: titles B, A, C at positions 0, 1, 2 give
    // B.
    const QString first = QStringLiteral("MIN(CASE WHEN i.position = 0 THEN %1 END) AS %2");
    const QString count = QStringLiteral("COALESCE(SUM(CASE WHEN %1 THEN 1 ELSE 0 END), 0) AS %2");
    // The counts neither cover every item nor exclude each other: an immediate item still in
    // skeleton is in none, and a live item with both a lease and startup_grace_retry counts as
    // checking and as recovering. COALESCE on the fallback state matters because NULL <>
    // 'startup_grace_retry' is NULL, which would drop waiting items that have no fallback state.
    // first_failure_message reports a failure of the item at position 0 only.
    const QString sql =
        QStringLiteral("SELECT i.execution_id AS execution_id, COUNT(*) AS item_count, ")
        + QStringList{
            count.arg(QStringLiteral("i.state = 'completed'"), QStringLiteral("completed_count")),
            count.arg(QStringLiteral("i.state IN ('failed', 'needs_attention')"), QStringLiteral("failed_count")),
            count.arg(QStringLiteral("i.state = 'cancelled'"), QStringLiteral("cancelled_count")),
            count.arg(QStringLiteral("i.state IN ('enriching', 'extracting', 'queued', 'downloading', 'post_processing')"),
                      QStringLiteral("active_count")),
            count.arg(live + QStringLiteral(" AND i.state = 'skeleton' AND i.probe_lease_owner_id IS NULL"
                                            " AND COALESCE(i.archive_fallback_state, '') <> 'startup_grace_retry'"),
                      QStringLiteral("waiting_live_count")),
            count.arg(live + QStringLiteral(" AND i.probe_lease_owner_id IS NOT NULL"), QStringLiteral("checking_live_count")),
            count.arg(live + QStringLiteral(" AND i.archive_fallback_state = 'startup_grace_retry'"),
                      QStringLiteral("recovering_count")),
            count.arg(QStringLiteral("i.state = 'missed'"), QStringLiteral("missed_count")),
            first.arg(QStringLiteral("i.title"), QStringLiteral("first_title")),
            first.arg(QStringLiteral("i.author"), QStringLiteral("first_author")),
            first.arg(QStringLiteral("i.thumbnail"), QStringLiteral("first_thumbnail")),
            first.arg(QStringLiteral("i.canonical_url"), QStringLiteral("first_url")),
            first.arg(QStringLiteral("i.source_platform"), QStringLiteral("first_platform")),
            first.arg(QStringLiteral("CASE WHEN i.state IN ('failed', 'needs_attention') THEN i.error_message END"),
                      QStringLiteral("first_failure_message")),
            QStringLiteral("MIN(CASE WHEN ") + live + QStringLiteral(" THEN i.scheduled_start_at END) AS next_start_at"),
        }.join(QStringLiteral(", "))
        + QStringLiteral(" FROM playlist_execution_items i JOIN playlist_execution_sessions s ON s.id = i.execution_id"
                         " WHERE s.submission_id IS NOT NULL GROUP BY i.execution_id");
    QMap<QString, PlaylistExecutionHistorySummary> out;
    for (const SqlRow& row : db.connection().select(sql)) {
        PlaylistExecutionHistorySummary s;
        const auto n = [&row](const char* column) { return row[QLatin1String(column)].toInt(); };
        s.itemCount = n("item_count");
        s.completedCount = n("completed_count");
        s.failedCount = n("failed_count");
        s.cancelledCount = n("cancelled_count");
        s.activeCount = n("active_count");
        s.waitingLiveCount = n("waiting_live_count");
        s.checkingLiveCount = n("checking_live_count");
        s.recoveringCount = n("recovering_count");
        s.missedCount = n("missed_count");
        s.firstTitle = summaryText(row, "first_title");
        s.firstAuthor = summaryText(row, "first_author");
        s.firstThumbnail = summaryText(row, "first_thumbnail");
        s.firstUrl = summaryText(row, "first_url");
        s.firstPlatform = summaryText(row, "first_platform");
        s.firstFailureMessage = summaryText(row, "first_failure_message");
        // MIN gives NULL when no live item has a scheduled start, and nextStartAt then keeps its
        // default.
        if (const auto at = row[QStringLiteral("next_start_at")].optDateTime())
            s.nextStartAt = fromDateTime(*at);
        out.insert(row[QStringLiteral("execution_id")].toText(), s);
    }
    return out;
}

// The statement names only the session row; what becomes of its items depends on the table
// definitions. An unknown id deletes nothing.
void deleteExecution(DatabaseSession& db, const QString& executionId)
{
    db.connection().write(TableChange::remove, kSessions,
                          QStringLiteral("DELETE FROM playlist_execution_sessions WHERE id = ?"), {executionId});
}

} // namespace korvel::PlaylistExecutionStore
