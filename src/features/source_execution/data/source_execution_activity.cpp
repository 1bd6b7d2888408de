/*
 * Answers which source executions are active, how many there are, and which downloads belong to
 * active or paused ones. activeIds is the shared base: the watched count, the id set and the
 * activity snapshot all rest on it, so they agree on what active means. The snapshot narrows its
 * further queries to those ids and runs in one transaction, because its parts must describe the
 * same database state. The paused query stands apart, with its own conditions on the session.
 */
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/playlists/data/playlist_execution_item_rows.h"
#include "features/source_execution/data/source_execution_repository.h"
#include "features/source_execution/data/source_execution_sql.h"

namespace korvel {

using namespace SourceExecutionSql;

namespace {

// An execution is active while it may run and an item of it still has work:
// it is being prepared, or one of its linked downloads has not ended.
const QString kActiveExecutionIdsQuery = QStringLiteral(
    "SELECT s.id FROM playlist_execution_sessions s"
    " JOIN playlist_execution_items i ON i.execution_id = s.id"
    " LEFT JOIN downloads d ON d.id = i.download_id"
    " WHERE s.state IN ('enumerating', 'preparing', 'queueing', 'active') AND s.control_intent = 'run'"
    " AND s.organization_state <> 'needs_attention'"
    " AND i.state IN ('skeleton', 'enriching', 'extracting', 'queued', 'downloading', 'post_processing')"
    " AND (i.state NOT IN ('queued', 'downloading', 'post_processing')"
    "  OR (d.id IS NOT NULL AND d.status NOT IN ('completed', 'failed', 'cancelled'))"
    "  OR CASE WHEN json_valid(i.download_ids_json) AND json_type(i.download_ids_json) = 'array' THEN EXISTS ("
    "   SELECT 1 FROM json_each(i.download_ids_json) j JOIN downloads linked ON linked.id = j.value"
    "   WHERE j.type = 'integer' AND linked.status NOT IN ('completed', 'failed', 'cancelled')) ELSE 0 END)"
    " GROUP BY s.id");

// An item still being prepared counts without any download, which the LEFT JOIN allows. A queued
// or later item needs an unfinished download, by download_id or in the JSON list: with [4, 7], 4
// completed and 7 downloading, it counts; with both completed, the list adds nothing. The CASE
// keeps json_each away from text that is no valid array, which would fail the whole query. GROUP
// BY gives one row per session however many items match.
QSet<QString> activeIds(DatabaseSession& db)
{
    QSet<QString> ids;
    for (const SqlRow& row : db.connection().select(kActiveExecutionIdsQuery))
        if (!row.at(0).isNull())
            ids.insert(row.at(0).toText());
    return ids;
}

// Appends one argument per placeholder, so two ids give "(?, ?)" and two new entries in args. The
// args are not cleared: placeholders bound earlier must stand before this list in the statement.
// Callers pass a non-empty set.
QString executionIdList(const QSet<QString>& ids, SqlArgs& args)
{
    QStringList marks;
    for (const QString& id : ids) {
        args.push_back(id);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
}

SourceExecutionActivitySnapshot activitySnapshot(DatabaseSession& db, const QSet<qint64>& activeDownloadIds)
{
    SourceExecutionActivitySnapshot result;
    const QSet<QString> ids = activeIds(db);
    // Without active executions the default snapshot is the answer, and no empty IN list is ever
    // built.
    if (ids.isEmpty())
        return result;
    result.activeExecutionCount = ids.size();
    auto& sql = db.connection();
    SqlArgs args;
    const QString executions = executionIdList(ids, args);
    // Counts executions, not items: three waiting live items of one execution add 1. Since the ids
    // limit the search, an execution that is not active is never counted as waiting.
    result.waitingLiveExecutionCount =
        sql.scalar(QStringLiteral("SELECT COUNT(DISTINCT execution_id) FROM playlist_execution_items WHERE execution_id IN ")
                       + executions
                       + QStringLiteral(" AND trigger_kind = 'liveWatch' AND state = 'skeleton' AND next_probe_at IS NOT NULL"),
                   args)
            .toInt();
    // The counts above are already filled in; with no active downloads to match, reading the links
    // could add nothing.
    if (activeDownloadIds.isEmpty())
        return result;
    // The id list is again the sole source of placeholders, so the same args fit. With active
    // downloads {5, 9} and an item linked to 9 and 12, the result gains 9: 12 is not active and 5
    // has no owner here. The set absorbs a download linked by several items.
    for (const SqlRow& row : sql.select(QStringLiteral("SELECT download_id, download_ids_json FROM playlist_execution_items"
                                                       " WHERE execution_id IN ")
                                            + executions
                                            + QStringLiteral(" AND (download_id IS NOT NULL OR download_ids_json IS NOT NULL)"),
                                        args))
        for (const qint64 id : PlaylistExecutionItemRows::linkedDownloadIds(row.at(0).optInt(), row.at(1).optText()))
            if (activeDownloadIds.contains(id))
                result.ownedActiveDownloadIds.insert(id);
    return result;
}

} // namespace

AppDatabase::WatchHandle SourceExecutionRepository::watchActiveExecutionCount(std::function<void(const qint64&)> onCount,
                                                                              std::function<void(std::exception_ptr)> onError)
{
    // Starts empty, so the first count is reported even when it is 0. The shared pointer lets
    // copies of the function use one memory.
    auto last = std::make_shared<std::optional<qint64>>();
    std::function<void(const qint64&)> distinct = [last, onCount](const qint64& count) {
        // Counts 2, 2, 3 reach the caller as 2, 3. One execution ending as another starts leaves
        // the number equal and is not reported.
        if (*last == count)
            return;
        *last = count;
        onCount(count);
    };
    // The set must name every table the query reads, or changes there would bring no new count.
    return m_database->watch<qint64>(TableSet{kSessions, kItems, kDownloads},
                                     [](DatabaseSession& db) { return qint64(activeIds(db).size()); },
                                     std::move(distinct), std::move(onError));
}

QCoro::Task<QSet<QString>> SourceExecutionRepository::activeExecutionIds()
{
    auto job = m_database->run([](DatabaseSession& db) { return activeIds(db); });
    co_return co_await std::move(job);
}

QCoro::Task<SourceExecutionActivitySnapshot> SourceExecutionRepository::getActivitySnapshot(QSet<qint64> activeDownloadIds)
{
    // Up to three statements run here; outside a transaction a write between them could make
    // counts and links disagree.
    auto job = m_database->transaction(
        [activeDownloadIds](DatabaseSession& db) { return activitySnapshot(db, activeDownloadIds); });
    co_return co_await std::move(job);
}

// Looks at neither item state nor download status, so ids of downloads that have already ended may
// be included.
QCoro::Task<QSet<qint64>> SourceExecutionRepository::downloadIdsHeldByPausedExecutions()
{
    auto job = m_database->run([](DatabaseSession& db) {
        QSet<qint64> held;
        for (const SqlRow& row : db.connection().select(
                 QStringLiteral("SELECT i.download_id, i.download_ids_json FROM playlist_execution_items i"
                                " JOIN playlist_execution_sessions s ON s.id = i.execution_id"
                                " WHERE s.control_intent = 'pause' AND s.state NOT IN ")
                 + kTerminalStates + QStringLiteral(" AND (i.download_id IS NOT NULL OR i.download_ids_json IS NOT NULL)")))
            for (const qint64 id : PlaylistExecutionItemRows::linkedDownloadIds(row.at(0).optInt(), row.at(1).optText()))
                held.insert(id);
        return held;
    });
    co_return co_await std::move(job);
}

} // namespace korvel
