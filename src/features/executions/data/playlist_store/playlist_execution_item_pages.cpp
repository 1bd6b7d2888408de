/*
 * Selects the downloads that go when playlist items are deleted, removes those items afterwards,
 * and keeps a live page of items up to date. A deletion has two steps here: the caller first asks
 * which downloads may go, deletes them, and then reports the deleted ids so that the items can
 * follow. Removal runs in one transaction from the links to the items and on to the session, each
 * level being derived from what the one before left behind. The repository methods wrap the store
 * functions as database jobs, while the page reads through a watch on the item table.
 */
#include "features/executions/data/playlist_store/playlist_execution_item_pages.h"

#include "core/database/database_session.h"
#include "core/database/sql_lists.h"
#include "core/database/sqlite_connection.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/json.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/executions/data/playlist_store/playlist_execution_item_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_repository.h"
#include "features/executions/data/playlist_store/playlist_execution_session_reads.h"
#include "features/executions/data/playlist_store/playlist_execution_store.h"
#include "features/download_runtime/data/download_store/download_queries.h"

#include <QHash>
#include <algorithm>

namespace korvel {

namespace PlaylistExecutionStore {

namespace {

const QString kItemPagesItemTable = QStringLiteral("playlist_execution_items");

// The items of one execution among the given keys, in table order.
QList<PlaylistExecutionItem> itemsWithKeys(DatabaseSession& db, const QString& executionId, const QStringList& keys)
{
    QList<PlaylistExecutionItem> items;
    forChunks(keys, DatabaseSession::kIdChunk, [&](const QStringList& chunk) {
        // The execution id is parameter 1, so the key placeholders start at 2: three keys use
        // parameters 2 to 4. Keys go in chunks to bound the number of parameters in a statement,
        // and position order holds within one chunk.
        SqlArgs args{executionId};
        const SqlArgs keyArgs = toArgs(chunk);
        args.insert(args.end(), keyArgs.begin(), keyArgs.end());
        for (const TableRow& row :
             db.rows(kItemPagesItemTable,
                     QStringLiteral("WHERE execution_id = ?1 AND video_id IN (%1) ORDER BY position ASC")
                         .arg(placeholders(2, int(chunk.size()))),
                     args))
            items << PlaylistExecutionItemRows::toItem(row);
    });
    return items;
}

QList<qint64> linkedIdsOf(const QList<PlaylistExecutionItem>& items)
{
    // Items may share a download, so an id is taken once, at its first appearance.
    QList<qint64> ids;
    for (const PlaylistExecutionItem& item : items)
        for (const qint64 id : item.downloadIds)
            if (!ids.contains(id))
                ids << id;
    return ids;
}

QStringList everyDownloadStatusName()
{
    // Walks the enum's numbers, which relies on pending being the first value and
    // waitingForNetwork the last, with no gaps. A status placed after it would be left out, and
    // downloads having it would look as if they were no longer on record.
    QStringList names;
    for (int s = int(DownloadStatus::pending); s <= int(DownloadStatus::waitingForNetwork); ++s)
        names << toString(DownloadStatus(s));
    return names;
}

// Statuses of the downloads rows among `ids`, whatever their status.
QHash<qint64, QString> downloadStatusesOf(DatabaseSession& db, const QList<qint64>& ids)
{
    // An id missing from the result has no row left. Callers use contains() on it to tell deleted
    // downloads from existing ones.
    QHash<qint64, QString> statuses;
    for (const TableRow& row : DownloadSql::getDownloadsByIdsAndStatuses(db, ids, everyDownloadStatusName()))
        statuses.insert(row.integer(QStringLiteral("id")), row.text(QStringLiteral("status")));
    return statuses;
}

// What an item's state becomes from one of its downloads' stored status.
ItemState itemStateForStoredDownloadStatus(const QString& status)
{
    return itemStateOf(DownloadStatusX::fromDbString(status));
}

QString idListJson(const QList<qint64>& ids)
{
    // Writes the array form that linkedDownloadIds reads back: ids 7 and 9 become [7,9].
    Json list = Json::array();
    for (const qint64 id : ids)
        list.push_back(id);
    return toQString(list.dump());
}

// The states of the items left, each derived again from its downloads
// where every one of them is still on record; written where they changed.
QList<ItemState> rederiveItemStates(DatabaseSession& db, const QList<PlaylistExecutionItem>& left, const QDateTime& now)
{
    const QList<qint64> linked = linkedIdsOf(left);
    const QHash<qint64, QString> statuses = linked.isEmpty() ? QHash<qint64, QString>{} : downloadStatusesOf(db, linked);
    QList<ItemState> states;
    for (const PlaylistExecutionItem& item : left) {
        // Three kinds of item are not derived: a live watch still in skeleton state, an item
        // without downloads, and an item with a link whose download is gone, where the remaining
        // statuses would tell only part of the story.
        const bool keepsOwnState = (item.isLiveWatch() && item.state == ItemState::skeleton) || item.downloadIds.isEmpty()
                                   || std::any_of(item.downloadIds.cbegin(), item.downloadIds.cend(),
                                                  [&statuses](qint64 id) { return !statuses.contains(id); });
        if (keepsOwnState) {
            // The kept state still goes into the list, because the caller decides from it whether
            // the whole execution has ended.
            states << item.state;
            continue;
        }
        QList<ItemState> fromDownloads;
        for (const qint64 id : item.downloadIds)
            fromDownloads << itemStateForStoredDownloadStatus(statuses.value(id));
        const ItemState derived = aggregateDownloadState(fromDownloads);
        states << derived;
        // Unchanged items are not written, so their updated_at keeps its value.
        if (derived != item.state)
            db.connection().write(TableChange::update, kItemPagesItemTable,
                                  QStringLiteral("UPDATE playlist_execution_items SET state = ?, updated_at = ?"
                                                 " WHERE execution_id = ? AND video_id = ?"),
                                  {toWireName(derived), now, item.executionId, item.videoId});
    }
    return states;
}

State executionStateAfterRemoval(const PlaylistExecutionSession& session, const QList<ItemState>& states)
{
    // The order of these checks is the rule: an organisation step needing attention outranks a
    // cancellation, and a cancellation outranks whatever the items say.
    if (session.organizationState == QLatin1String("needs_attention"))
        return State::needsAttention;
    if (session.state == State::cancelled)
        return State::cancelled;
    // One open item is enough to make the execution active, even if it had ended before. all_of is
    // also true for an empty list, but the caller deletes an execution without items before it
    // gets here.
    if (std::all_of(states.cbegin(), states.cend(), [](ItemState s) { return isTerminal(s); }))
        return deriveTerminalExecutionState(states);
    return State::active;
}

} // namespace

QList<DownloadEntity> getItemDeletionDownloads(DatabaseSession& db, const QString& executionId,
                                               const QSet<QString>& itemKeys, const QSet<qint64>& selectedDownloadIds)
{
    QList<DownloadEntity> out;
    if (itemKeys.isEmpty() || selectedDownloadIds.isEmpty())
        return out;
    // Only ids that are both selected and linked to the chosen items pass. With links 4, 5 and
    // selection 5, 8, just 5 is wanted; 8 belongs to none of these items.
    QList<qint64> wanted;
    for (const qint64 id : linkedIdsOf(itemsWithKeys(db, executionId, QStringList(itemKeys.cbegin(), itemKeys.cend()))))
        if (selectedDownloadIds.contains(id))
            wanted << id;
    if (wanted.isEmpty())
        return out;
    // All statuses are asked for so that canDelete() makes the decision on the mapped download,
    // not the query.
    for (const TableRow& row : DownloadSql::getDownloadsByIdsAndStatuses(db, wanted, everyDownloadStatusName())) {
        if (row.boolean(QStringLiteral("is_vaulted")))
            continue;
        DownloadEntity download = DownloadMapper::toDomain(row);
        if (download.canDelete())
            out << std::move(download);
    }
    return out;
}

PlaylistExecutionItemRemovalResult removeItemsAfterDownloadDeletion(DatabaseSession& db, const QString& executionId,
                                                                    const QStringList& itemKeys,
                                                                    const QSet<qint64>& deletedDownloadIds)
{
    // Keys are trimmed, and blank or repeated ones dropped: " a ", "a" and "" leave the single key
    // "a". If none is left, no transaction is opened.
    QStringList keys;
    for (const QString& key : itemKeys)
        if (const QString trimmed = key.trimmed(); !trimmed.isEmpty() && !keys.contains(trimmed))
            keys << trimmed;
    if (keys.isEmpty())
        return {};
    return db.transaction([&]() -> PlaylistExecutionItemRemovalResult {
        // The session is read inside the transaction, because its old state and organisation state
        // feed the new state further down.
        const std::optional<PlaylistExecutionSession> session = readPlaylistExecutionSession(db, executionId);
        if (!session)
            return {};
        const QList<PlaylistExecutionItem> chosen = itemsWithKeys(db, executionId, keys);
        if (chosen.isEmpty())
            return {};
        const QList<qint64> linked = linkedIdsOf(chosen);
        // Only the presence of a key matters here. It also uncovers links to downloads that
        // disappeared in some way other than this deletion.
        const QHash<qint64, QString> existing = linked.isEmpty() ? QHash<qint64, QString>{} : downloadStatusesOf(db, linked);
        const QDateTime now = db.now();
        PlaylistExecutionItemRemovalResult result;
        for (const PlaylistExecutionItem& item : chosen) {
            // A link survives if its download was not reported as deleted and still has a row.
            // With links 4, 5, 6, where 4 was deleted and 5 has no row, only 6 remains.
            QList<qint64> remaining;
            for (const qint64 id : item.downloadIds)
                if (!(id > 0 && deletedDownloadIds.contains(id)) && existing.contains(id))
                    remaining << id;
            // The item stays as long as one link does, and the first survivor moves into
            // download_id, keeping column and list in agreement. An item that never had a download
            // has nothing remaining and is removed.
            if (!item.downloadIds.isEmpty() && !remaining.isEmpty()) {
                db.connection().write(TableChange::update, kItemPagesItemTable,
                                      QStringLiteral("UPDATE playlist_execution_items SET download_id = ?,"
                                                     " download_ids_json = ?, updated_at = ?"
                                                     " WHERE execution_id = ? AND video_id = ?"),
                                      {remaining.first(), idListJson(remaining), now, executionId, item.videoId});
                result.keptVideoIds.insert(item.videoId);
            } else {
                db.connection().write(TableChange::remove, kItemPagesItemTable,
                                      QStringLiteral("DELETE FROM playlist_execution_items"
                                                     " WHERE execution_id = ? AND video_id = ?"),
                                      {executionId, item.videoId});
                result.removedVideoIds.insert(item.videoId);
            }
        }
        // Read again after the writes above, so the states are derived from the shortened link
        // lists and not from the items loaded before.
        QList<PlaylistExecutionItem> left;
        for (const TableRow& row : db.rows(kItemPagesItemTable, QStringLiteral("WHERE execution_id = ? ORDER BY position ASC"),
                                           {executionId}))
            left << PlaylistExecutionItemRows::toItem(row);
        // The execution is deleted in the same transaction as its last item. The result still
        // names the removed items.
        if (left.isEmpty()) {
            deleteExecution(db, executionId);
            return result;
        }
        const State state = executionStateAfterRemoval(*session, rederiveItemStates(db, left, now));
        const bool ended = isTerminal(state);
        // The placeholders carry no numbers, so values bind in the order they are pushed. A
        // further column must add its placeholder and its argument at the same point in both
        // sequences.
        SqlArgs args{qint64(left.size()), toWireName(state), now};
        QString sql = QStringLiteral("UPDATE playlist_execution_sessions SET resolved_total = ?, state = ?,"
                                     " notification_state_json = NULL, updated_at = ?, terminal_at = ?");
        // An execution that is active again loses its end time, and one that has ended gets the
        // time of this removal.
        args.push_back(ended ? SqlValue(now) : SqlValue());
        // The summary is cleared only if what remains is fully completed. In other states the
        // stored text is kept.
        if (state == State::completed)
            sql += QStringLiteral(", error_summary = NULL");
        sql += QStringLiteral(" WHERE id = ?");
        args.push_back(executionId);
        db.connection().write(TableChange::update, QStringLiteral("playlist_execution_sessions"), sql, args);
        return result;
    });
}

} // namespace PlaylistExecutionStore

namespace {

// The job holds its own arguments and the database, so the call survives a
// repository rebuilt meanwhile.
template <class T>
QCoro::Task<T> runItemPagesStoreJob(std::shared_ptr<AppDatabase> database, std::function<T(DatabaseSession&)> job)
{
    // Both parameters are taken by value, so the coroutine frame owns them until the answer
    // arrives.
    auto call = database->run(std::move(job));
    co_return co_await std::move(call);
}

} // namespace

QCoro::Task<QList<DownloadEntity>> PlaylistExecutionRepository::getItemDeletionDownloads(QString executionId,
                                                                                       QSet<QString> itemKeys,
                                                                                       QSet<qint64> selectedDownloadIds)
{
    // The lambda copies the arguments and uses no member, so it holds no pointer to the
    // repository. The store function needs its namespace because this method has the same name and
    // would be found first.
    std::function<QList<DownloadEntity>(DatabaseSession&)> job = [=](DatabaseSession& db) {
        return PlaylistExecutionStore::getItemDeletionDownloads(db, executionId, itemKeys, selectedDownloadIds);
    };
    return runItemPagesStoreJob(m_database, std::move(job));
}

QCoro::Task<PlaylistExecutionItemRemovalResult>
PlaylistExecutionRepository::removeItemsAfterDownloadDeletion(QString executionId, QStringList itemKeys,
                                                              QSet<qint64> deletedDownloadIds)
{
    std::function<PlaylistExecutionItemRemovalResult(DatabaseSession&)> job = [=](DatabaseSession& db) {
        return PlaylistExecutionStore::removeItemsAfterDownloadDeletion(db, executionId, itemKeys, deletedDownloadIds);
    };
    return runItemPagesStoreJob(m_database, std::move(job));
}

// Builds the page and starts its watch last, when the request and both callbacks are ready.
// Listeners hear changed() after good and failed reads alike, and must look at items() and error()
// to tell them apart.
PlaylistExecutionItemsPage::PlaylistExecutionItemsPage(std::shared_ptr<AppDatabase> database,
                                                       PlaylistExecutionPageRequest request, QObject* parent)
    : PlaylistExecutionPageView(parent)
    , m_request(std::move(request))
{
    // Both callbacks hold this token and test it first, so an answer that arrives after the page
    // is destroyed returns before touching a member.
    const Lifetime life(this);
    const auto onResult = [this, life](const QList<PlaylistExecutionItem>& items) {
        if (!life)
            return;
        // A good read clears an earlier error. A failed one leaves the last items in place, so
        // both can be set at the same time.
        m_error.reset();
        m_items = items;
        Q_EMIT changed();
    };
    const auto onError = [this, life](std::exception_ptr error) {
        if (!life)
            return;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            m_error = QString::fromUtf8(e.what());
        }
        Q_EMIT changed();
    };
    // The read gets its own copy of the request and therefore does not depend on the page still
    // existing.
    const PlaylistExecutionPageRequest query = m_request;
    const auto read = [query](DatabaseSession& db) {
        // Negative values are raised to 0. SQLite takes a negative LIMIT as no limit, so a limit
        // of -1 would otherwise ask for every item.
        return PlaylistExecutionStore::getItemsPage(db, query.executionId, std::max<qint64>(query.limit, 0),
                                                    std::max<qint64>(query.offset, 0));
    };
    // Only the item table is named, so a change to the session row alone does not cause another
    // read.
    m_watch = database->watch<QList<PlaylistExecutionItem>>(TableSet{QStringLiteral("playlist_execution_items")}, read, onResult, onError);
}

} // namespace korvel
