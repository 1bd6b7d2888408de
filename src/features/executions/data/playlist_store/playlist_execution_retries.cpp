/*
 * Rewrites item and session rows so that failed, cancelled or interrupted work can run again. The
 * item retries all pass through prepareItemsForRetry, which sorts the matching items into live
 * watches to rearm, items with surviving downloads, and items to prepare from the start, then
 * reopens the session if it had ended. Download rows are only read here: the ids to restart go
 * back to the caller in the batch. retryExecution changes the session row alone. The two recovery
 * functions share one condition, so they select sessions by the same rule.
 */
#include "features/executions/data/playlist_store/playlist_execution_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_item_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_store.h"
#include "features/executions/data/playlist_store/playlist_execution_tables.h"

#include "core/database/database_session.h"
#include "core/database/sql_lists.h"
#include "core/database/sqlite_connection.h"
#include "core/utils/json.h"
#include "features/download_runtime/data/download_store/download_queries.h"

#include <QSet>

namespace korvel::PlaylistExecutionStore {

using namespace PlaylistExecutionTables;

namespace {

// Seven days (7 × 86,400 seconds), counted from the moment of the retry; used for items that are
// not in the post_live phase.
constexpr qint64 kWatchDeadlineSeconds = 604'800;
// One day from the retry, for items whose live_status is post_live.
constexpr qint64 kArchiveDeadlineSeconds = 86'400;

// States that a retry of failures picks up; missed items count as failures too. The list is a
// function-local static, so the returned reference stays valid.
const QList<ItemState>& retryableFailureItemStates()
{
    static const QList<ItemState> states{ItemState::failed, ItemState::needsAttention, ItemState::missed};
    return states;
}

// Kept apart from the failures because prepareItemsForRetry looks for cancelled in the list to
// decide which download status can be restarted.
const QList<ItemState>& retryableCancelledItemStates()
{
    static const QList<ItemState> states{ItemState::cancelled};
    return states;
}

// Builds a parenthesised SQL list with the names written in as literals. They come from the enum
// and not from input, and leaving them unbound keeps the positions of the ? arguments independent
// of the number of states.
QString retryStateList(const QList<ItemState>& states)
{
    QStringList quoted;
    for (const ItemState state : states)
        quoted << QLatin1Char('\'') + toWireName(state) + QLatin1Char('\'');
    return QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
}

qint64 writeRetryItem(DatabaseSession& db, const QString& sql, const SqlArgs& args)
{
    return db.connection().write(TableChange::update, kItems, sql, args);
}

// The ids among `ids` that have a downloads row, with one of `statuses` when given.
QSet<qint64> downloadsPresent(DatabaseSession& db, const QList<qint64>& ids, const QStringList& statuses = {})
{
    QSet<qint64> present;
    // An empty status list means no filter, not no match.
    const std::vector<TableRow> rows = statuses.isEmpty() ? DownloadSql::getDownloadsByIds(db, ids)
                                                          : DownloadSql::getDownloadsByIdsAndStatuses(db, ids, statuses);
    for (const TableRow& row : rows)
        present.insert(row.integer(QStringLiteral("id")));
    return present;
}

// Stores numbers, such as [5,6], unlike the text ids of PlaylistExecutionRows::encodeIdList. An
// empty list would become [] and not NULL; the caller here passes at least one id.
QString retryIdListJson(const QList<qint64>& ids)
{
    Json list = Json::array();
    for (const qint64 id : ids)
        list.push_back(id);
    return toQString(list.dump());
}

// A deadline still ahead stays; one that passed, or none, starts again from now.
QDateTime renewExpiredDeadline(const std::optional<QDateTime>& deadline, const QDateTime& now, qint64 spanSeconds)
{
    // The comparison is strict, so a deadline equal to now is renewed. With now at 12:00 and a
    // span of 86,400 seconds, 12:05 today is kept, while 11:00 today becomes 12:00 tomorrow.
    if (deadline && *deadline > now)
        return *deadline;
    return now.addSecs(spanSeconds);
}

// Sends a live watch back to skeleton with its probe due at once. The UPDATE does not check the
// state again, so it must run in the transaction that selected the row by state.
void rearmLiveWatchItem(DatabaseSession& db, const TableRow& row, const QDateTime& now, bool resetAbnormalDeathCount)
{
    std::optional<QDateTime> watchDeadline = row.optDateTime(QStringLiteral("watch_deadline_at"));
    std::optional<QDateTime> archiveDeadline = row.optDateTime(QStringLiteral("archive_deadline_at"));
    // Only the deadline of the current phase is renewed; the other is written back as it was read.
    // A missing live_status falls into the watch branch.
    if (row.optText(QStringLiteral("live_status")) == QStringLiteral("post_live"))
        archiveDeadline = renewExpiredDeadline(archiveDeadline, now, kArchiveDeadlineSeconds);
    else
        watchDeadline = renewExpiredDeadline(watchDeadline, now, kWatchDeadlineSeconds);
    // The ? arguments are bound by position: next_probe_at, the two deadlines, updated_at, then
    // the two keys. Runtime ownership and the probe lease are cleared together, so no earlier
    // holder still appears to own the item.
    writeRetryItem(
        db,
        QStringLiteral("UPDATE playlist_execution_items SET state = 'skeleton', runtime_owner_id = NULL,"
                       " runtime_attempt_id = NULL, runtime_claimed_at = NULL,%1 next_probe_at = ?,"
                       " probe_lease_owner_id = NULL, probe_lease_expires_at = NULL, consecutive_probe_failures = 0,"
                       " consecutive_unchanged_probe_count = 0, watch_deadline_at = ?, archive_deadline_at = ?,"
                       " archive_fallback_state = NULL, error_message = NULL, updated_at = ?"
                       " WHERE execution_id = ? AND video_id = ?")
            .arg(resetAbnormalDeathCount ? QStringLiteral(" abnormal_death_count = 0,") : QString()),
        {now, watchDeadline, archiveDeadline, now, row.text(QStringLiteral("execution_id")),
         row.text(QStringLiteral("video_id"))});
}

// Only an ended execution goes back to preparing; a running or paused one keeps its state and intent.
void reopenSessionForRetry(DatabaseSession& db, const QString& executionId, const QDateTime& now)
{
    // Resetting control_intent matters as much as the state: recoverableSessionCondition accepts
    // only 'run', so an execution reopened with another intent would be passed over at the next
    // start.
    db.connection().write(TableChange::update, kSessions,
                          QStringLiteral("UPDATE playlist_execution_sessions SET state = 'preparing', control_intent = 'run',"
                                         " notification_state_json = NULL, error_summary = NULL, terminal_at = NULL,"
                                         " updated_at = ? WHERE id = ? AND state IN ")
                              + kTerminalStates,
                          {now, executionId});
}

// Common path of the item retries. It selects items by state, and by video when one is given, and
// returns the downloads to restart with the counts of items to prepare again and live watches
// rearmed. When there is nothing to do, the batch is empty and the session stays as it is.
PlaylistExecutionRetryBatch prepareItemsForRetry(DatabaseSession& db, const QString& executionId,
                                                 const QList<ItemState>& states, bool resetAbnormalDeathCount,
                                                 const std::optional<QString>& videoId = std::nullopt)
{
    // The explicit return type lets the bare {} returns below build an empty batch.
    return db.transaction([&]() -> PlaylistExecutionRetryBatch {
        // Used in the SELECT and again in the updates of plain items, so those touch only rows
        // still in a retryable state.
        const QString inStates = QStringLiteral(" AND state IN ") + retryStateList(states);
        SqlArgs args{executionId};
        QString where = QStringLiteral("WHERE execution_id = ?") + inStates;
        if (videoId) {
            where += QStringLiteral(" AND video_id = ?");
            args.push_back(*videoId);
        }
        // Ordering by position makes the restart list follow the playlist.
        const std::vector<TableRow> rows = db.rows(kItems, where + QStringLiteral(" ORDER BY position"), args);
        if (rows.empty())
            return {};
        std::vector<TableRow> live;
        QList<PlaylistExecutionItem> plain;
        QList<qint64> linked;
        for (const TableRow& row : rows) {
            PlaylistExecutionItem item = PlaylistExecutionItemRows::toItem(row);
            // A live watch is rearmed as a whole, so its downloads are neither looked up nor
            // offered for restart.
            if (item.isLiveWatch()) {
                live.push_back(row);
                continue;
            }
            // Several items can refer to the same download; each id is kept once, in the order
            // first seen, so that it is restarted once.
            for (const qint64 id : item.downloadIds)
                if (!linked.contains(id))
                    linked << id;
            plain << std::move(item);
        }
        // The wire name of an item state serves as the download status here. Items that need
        // attention or were missed also look for failed downloads, as only the cancelled list
        // selects cancelled ones.
        const QString wanted = toWireName(states.contains(ItemState::cancelled) ? ItemState::cancelled : ItemState::failed);
        const QSet<qint64> retryable =
            linked.isEmpty() ? QSet<qint64>() : downloadsPresent(db, linked, QStringList{wanted});
        // Read without a status filter, to tell a download that is gone from one that exists but
        // cannot be restarted.
        const QSet<qint64> existing = linked.isEmpty() ? QSet<qint64>() : downloadsPresent(db, linked);
        QList<qint64> restart;
        for (const qint64 id : linked)
            if (retryable.contains(id))
                restart << id;

        QStringList reopened;
        QStringList queued;
        // Take an item with downloads 4, 5 and 6, where 4 has no row, 5 failed and 6 completed.
        // alive becomes 5 and 6, the item is queued because of 5, and its links are rewritten to
        // download_id 5 and [5,6].
        for (const PlaylistExecutionItem& item : plain) {
            QList<qint64> alive;
            bool restartable = false;
            for (const qint64 id : item.downloadIds) {
                if (existing.contains(id))
                    alive << id;
                restartable = restartable || retryable.contains(id);
            }
            // Also reached by an item that never had a download: both kinds must be prepared from
            // the start.
            if (alive.isEmpty()) {
                reopened << item.videoId;
                continue;
            }
            // An item whose remaining downloads are all in some other status is not queued and
            // keeps its state.
            if (restartable)
                queued << item.videoId;
            // Drops links to missing downloads even when the item is not queued. alive has at
            // least one id here, so first() is valid.
            if (alive.size() < item.downloadIds.size())
                writeRetryItem(db,
                               QStringLiteral("UPDATE playlist_execution_items SET download_id = ?, download_ids_json = ?"
                                              " WHERE execution_id = ? AND video_id = ?"),
                               {alive.first(), retryIdListJson(alive), executionId, item.videoId});
        }
        // queued needs no test of its own: an item gets there only through a retryable id, and
        // that id is then in restart as well.
        if (restart.isEmpty() && reopened.isEmpty() && live.empty())
            return {};

        // One timestamp for the whole batch, so the rows changed together carry the same
        // updated_at.
        const QDateTime now = db.now();
        const QString resetDeaths = resetAbnormalDeathCount ? QStringLiteral(" abnormal_death_count = 0,") : QString();
        // The item is marked queued while its download row stays untouched; restarting the ids in
        // the batch is left to the caller. arg() applies to the literal before inStates is
        // appended.
        for (const QString& video : queued)
            writeRetryItem(db,
                           QStringLiteral("UPDATE playlist_execution_items SET state = 'queued', error_message = NULL,%1"
                                          " updated_at = ? WHERE execution_id = ? AND video_id = ?")
                                   .arg(resetDeaths)
                               + inStates,
                           {now, executionId, video});
        // Clears links and runtime ownership so that preparation starts afresh. The NULL test on
        // trigger_kind is needed because in SQL NULL <> 'liveWatch' is not true, and items without
        // a trigger would be skipped.
        for (const QString& video : reopened)
            writeRetryItem(db,
                           QStringLiteral("UPDATE playlist_execution_items SET state = 'skeleton', download_id = NULL,"
                                          " download_ids_json = NULL, runtime_owner_id = NULL, runtime_attempt_id = NULL,"
                                          " runtime_claimed_at = NULL, error_message = NULL,%1 updated_at = ?"
                                          " WHERE execution_id = ? AND video_id = ?"
                                          " AND (trigger_kind IS NULL OR trigger_kind <> 'liveWatch')")
                                   .arg(resetDeaths)
                               + inStates,
                           {now, executionId, video});
        for (const TableRow& row : live)
            rearmLiveWatchItem(db, row, now, resetAbnormalDeathCount);
        // Runs in the same transaction as the item updates, so an ended session is never stored
        // beside items that were just reopened.
        reopenSessionForRetry(db, executionId, now);
        // With downloads 5 and 9 to restart, one item reopened and no live watch, the batch is
        // {[5, 9], 1, 0}.
        return {restart, qint64(reopened.size()), qint64(live.size())};
    });
}

// Returns the bare condition, without WHERE. It leaves out sessions that have ended, wait for a
// choice, carry an intent other than run, or need attention in their organization.
QString recoverableSessionCondition()
{
    return QStringLiteral("state NOT IN ") + kTerminalStates
           + QStringLiteral(" AND state <> 'awaitingChoice' AND control_intent = 'run'"
                            " AND organization_state <> 'needs_attention'");
}

} // namespace

// Puts a stopped session back to work without touching its items. With items it resumes at
// preparing; with none, the listing has to run again, so it goes to enumerating.
void retryExecution(DatabaseSession& db, const QString& executionId)
{
    db.transaction([&] {
        const qint64 items = countItems(db, executionId);
        // A cancelled session is accepted only when it has no items. Once items exist,
        // retryCancelledItems is the way back, as it resets the items too.
        const QString retryable = items > 0 ? QStringLiteral("('failed', 'needs_attention')")
                                            : QStringLiteral("('failed', 'needs_attention', 'cancelled')");
        // The intent is reset to run only in the case without items; otherwise the stored intent
        // stays. A session in any other state matches no row and is left unchanged.
        db.connection().write(
            TableChange::update, kSessions,
            QStringLiteral("UPDATE playlist_execution_sessions SET state = ?,%1 notification_state_json = NULL,"
                           " error_summary = NULL, terminal_at = NULL, updated_at = ? WHERE id = ? AND state IN ")
                    .arg(items > 0 ? QString() : QStringLiteral(" control_intent = 'run',"))
                + retryable,
            {toWireName(items > 0 ? State::preparing : State::enumerating), db.now(), executionId});
    });
}

// Retries failures first and turns to cancelled items only if there was nothing to retry and the
// execution had ended. In an ended execution with no failures and three cancelled items, those
// three are taken.
PlaylistExecutionRetryBatch retryFailedItems(DatabaseSession& db, const QString& executionId)
{
    return db.transaction([&] {
        const std::optional<TableRow> session = db.singleRow(kSessions, QStringLiteral("id = ?"), {executionId});
        // A missing session counts as not ended, which rules out the second attempt.
        const bool ended = session && isTerminal(playlistExecutionStateFromWire(session->text(QStringLiteral("state"))));
        PlaylistExecutionRetryBatch batch = prepareItemsForRetry(db, executionId, retryableFailureItemStates(), true);
        if (!batch.isEmpty() || !ended)
            return batch;
        // Cancelled items keep their abnormal_death_count, as a cancellation says nothing about
        // earlier deaths.
        return prepareItemsForRetry(db, executionId, retryableCancelledItemStates(), false);
    });
}

PlaylistExecutionRetryBatch retryCancelledItems(DatabaseSession& db, const QString& executionId)
{
    return prepareItemsForRetry(db, executionId, retryableCancelledItemStates(), false);
}

// The same rules as for a whole execution, narrowed to one video, but without the turn to
// cancelled items.
PlaylistExecutionRetryBatch retryItem(DatabaseSession& db, const QString& executionId, const QString& videoId)
{
    return prepareItemsForRetry(db, executionId, retryableFailureItemStates(), true, videoId);
}

QList<PlaylistExecutionSession> recoverableSessions(DatabaseSession& db)
{
    QList<PlaylistExecutionSession> out;
    // The id breaks ties between equal creation times, so the order is repeatable.
    for (const TableRow& row : db.rows(kSessions, QStringLiteral("WHERE ") + recoverableSessionCondition()
                                                           + QStringLiteral(" ORDER BY created_at ASC, id ASC")))
        out << PlaylistExecutionRows::toSession(row);
    return out;
}

// Settles items left in the middle of preparation: those without a download start over, and those
// with one are marked failed.
void recoverInterruptedPreparation(DatabaseSession& db)
{
    db.transaction([&] {
        QList<QString> ids;
        for (const SqlRow& row : db.connection().select(QStringLiteral("SELECT id FROM playlist_execution_sessions WHERE ")
                                                        + recoverableSessionCondition()))
            ids << row.at(0).toText();
        if (ids.isEmpty())
            return;
        const QDateTime now = db.now();
        // Chunks keep the number of bound ids per statement within bounds; the surrounding
        // transaction still makes all chunks take effect together.
        forChunks(ids, DatabaseSession::kIdChunk, [&](const QList<QString>& chunk) {
            SqlArgs args{now};
            args.insert(args.end(), chunk.cbegin(), chunk.cend());
            // Numbering starts at 2 because ?1 is the timestamp: three ids take positions 2 to 4.
            const QString in = placeholders(2, int(chunk.size()));
            // Only items without an owner are reset; one that still carries a runtime_owner_id
            // keeps its state.
            writeRetryItem(db,
                           QStringLiteral("UPDATE playlist_execution_items SET state = 'skeleton', updated_at = ?1"
                                          " WHERE execution_id IN (%1) AND download_id IS NULL AND runtime_owner_id IS NULL"
                                          " AND state IN ('enriching', 'extracting')")
                               .arg(in),
                           args);
            // Works on items with a download_id, the previous update on those without, so no row
            // is changed by both. As failed items they can be picked up by retryFailedItems.
            writeRetryItem(db,
                           QStringLiteral("UPDATE playlist_execution_items SET state = 'failed',"
                                          " error_message = 'retry_dispatch_interrupted', runtime_owner_id = NULL,"
                                          " runtime_attempt_id = NULL, runtime_claimed_at = NULL, updated_at = ?1"
                                          " WHERE execution_id IN (%1) AND download_id IS NOT NULL"
                                          " AND state IN ('skeleton', 'enriching', 'extracting')")
                               .arg(in),
                           args);
        });
    });
}

} // namespace korvel::PlaylistExecutionStore
