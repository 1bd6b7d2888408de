/*
 * Ties playlist items to downloads and carries the downloads' states back to the items and their
 * executions. Linking stores the ids and queues the item, provided the caller still holds the
 * runtime claim it names. Reconciling later takes the states implied by a group of downloads,
 * combines them for each item that links to them, and finishes the executions whose items have all
 * ended as a result. Item and session updates of one reconciliation share a transaction.
 */
#include "features/executions/data/playlist_store/playlist_execution_item_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_session_reads.h"
#include "features/executions/data/playlist_store/playlist_execution_store.h"
#include "features/executions/data/playlist_store/playlist_execution_tables.h"

#include "core/database/database_session.h"
#include "core/database/sql_lists.h"
#include "core/database/sqlite_connection.h"
#include "core/utils/json.h"

#include <algorithm>

namespace korvel::PlaylistExecutionStore {

using namespace PlaylistExecutionTables;

namespace {

QList<PlaylistExecutionItem> itemsOf(DatabaseSession& db, const QString& where, const SqlArgs& args)
{
    // The condition becomes part of the statement as it stands, so values belong in args.
    QList<PlaylistExecutionItem> items;
    for (const TableRow& row : db.rows(kItems, QStringLiteral("WHERE ") + where, args))
        items << PlaylistExecutionItemRows::toItem(row);
    return items;
}

// Finishes each session whose items have all ended; a cancelled one stays cancelled.
void finishEndedSessions(DatabaseSession& db, const QStringList& executionIds)
{
    for (const QString& id : executionIds) {
        const auto session = readPlaylistExecutionSession(db, id);
        if (!session || session->state == State::cancelled)
            continue;
        QList<ItemState> states;
        for (const PlaylistExecutionItem& item : itemsOf(db, QStringLiteral("execution_id = ?"), {id}))
            states << item.state;
        // all_of is true for an empty list, so without the first test an execution that has no
        // items yet would be finished at once.
        if (states.isEmpty() || !std::all_of(states.cbegin(), states.cend(), [](ItemState s) { return isTerminal(s); }))
            continue;
        const QDateTime now = db.now();
        // A session that had already ended is written again too, because a late change to one item
        // can alter the overall outcome.
        db.connection().write(TableChange::update, QStringLiteral("playlist_execution_sessions"),
                              QStringLiteral("UPDATE playlist_execution_sessions SET state = ?, updated_at = ?,"
                                             " terminal_at = ? WHERE id = ?"),
                              {toWireName(deriveTerminalExecutionState(states)), now, now, id});
    }
}

} // namespace

bool linkDownloads(DatabaseSession& db, const QList<qint64>& downloadIds, const QString& executionId,
                   const std::optional<QString>& runtimeAttemptId, const std::optional<QString>& runtimeOwnerId,
                   const QString& videoId, bool releaseRuntimeOwnership)
{
    // Ids of 0 or below and repeats are dropped: 0, 5, 5, 8 leaves 5 and 8, so download_id becomes
    // 5 and the list [5,8]. With nothing left, the item is not touched and the answer is false.
    QList<qint64> ids;
    for (const qint64 id : downloadIds)
        if (id > 0 && !ids.contains(id))
            ids << id;
    if (ids.isEmpty())
        return false;
    Json list = Json::array();
    for (const qint64 id : ids)
        list.push_back(id);
    QString sql = QStringLiteral("UPDATE playlist_execution_items SET state = 'queued', download_id = ?,"
                                 " download_ids_json = ?, error_message = NULL, updated_at = ?");
    // Clearing the owner does not disturb the owner checks added below, since SQL evaluates WHERE
    // against the row's values from before the update.
    if (releaseRuntimeOwnership)
        sql += QStringLiteral(", runtime_owner_id = NULL, runtime_attempt_id = NULL, runtime_claimed_at = NULL");
    sql += QStringLiteral(" WHERE execution_id = ? AND video_id = ?");
    // The order follows the placeholders: first id, list, time, execution, video. The optional
    // checks append their text and value together to keep it that way.
    SqlArgs args{ids.first(), toQString(list.dump()), db.now(), executionId, videoId};
    // If another owner or attempt has claimed the item meanwhile, no row matches and the caller
    // gets false. A check whose value is not given is left out.
    if (runtimeOwnerId) {
        sql += QStringLiteral(" AND runtime_owner_id = ?");
        args.push_back(*runtimeOwnerId);
    }
    if (runtimeAttemptId) {
        sql += QStringLiteral(" AND runtime_attempt_id = ?");
        args.push_back(*runtimeAttemptId);
    }
    return db.connection().write(TableChange::update, kItems, sql, args) == 1;
}

QList<qint64> getLinkedDownloadIds(DatabaseSession& db, const QString& executionId)
{
    // A download shared by several items is listed once, so a command sent to these ids reaches it
    // once.
    QList<qint64> ids;
    for (const PlaylistExecutionItem& item : itemsOf(db, QStringLiteral("execution_id = ?"), {executionId}))
        for (const qint64 id : item.downloadIds)
            if (!ids.contains(id))
                ids << id;
    return ids;
}

void reconcileDownloadStates(DatabaseSession& db, const DownloadItemStates& implied)
{
    if (implied.isEmpty())
        return;
    db.transaction([&] {
        const QList<qint64>& keys = implied.ids();
        // Every item with a link list, and those linked by their download column alone.
        QList<PlaylistExecutionItem> items = itemsOf(db, QStringLiteral("download_ids_json IS NOT NULL"), {});
        // The NULL tests keep the two queries apart, so an item is not loaded twice. Items with a
        // list are all loaded, as their ids sit inside JSON text, and the loop below passes over
        // those that are not affected.
        forChunks(keys, DatabaseSession::kIdChunk, [&](const QList<qint64>& chunk) {
            items << itemsOf(db,
                             QStringLiteral("download_ids_json IS NULL AND download_id IN (%1)")
                                 .arg(placeholders(1, int(chunk.size()))),
                             SqlArgs(chunk.cbegin(), chunk.cend()));
        });
        // Collects only executions in which an item really changed, each once.
        QStringList touched;
        for (const PlaylistExecutionItem& item : items) {
            QList<ItemState> states;
            bool missing = false;
            for (const qint64 id : item.downloadIds) {
                if (const std::optional<ItemState> state = implied.find(id))
                    states << *state;
                else
                    missing = true;
            }
            // No implied state means none of the item's downloads is concerned. A live watch in
            // skeleton state keeps that state whatever its downloads say.
            if (states.isEmpty() || (item.isLiveWatch() && item.state == ItemState::skeleton))
                continue;
            // The item's present state stands in for downloads that were not reported. If an item
            // links 3 and 4 and only 3 is reported, the new state combines that of 3 with the
            // item's own.
            if (missing)
                states << item.state;
            const ItemState next = aggregateDownloadState(states);
            if (next == item.state)
                continue;
            db.connection().write(TableChange::update, kItems,
                                  QStringLiteral("UPDATE playlist_execution_items SET state = ?, updated_at = ?"
                                                 " WHERE execution_id = ? AND video_id = ?"),
                                  {toWireName(next), db.now(), item.executionId, item.videoId});
            if (!touched.contains(item.executionId))
                touched << item.executionId;
        }
        // Has to follow the item updates, because it reads the items again and would otherwise
        // judge the sessions by the old states.
        finishEndedSessions(db, touched);
    });
}

} // namespace korvel::PlaylistExecutionStore
