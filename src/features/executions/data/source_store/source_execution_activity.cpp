/*
 * Reads from the execution, item and download tables which executions still have work and which
 * downloads they hold. The snapshot first collects the active executions and then limits its item
 * queries to them, so a paused execution adds nothing to its counts. Paused executions have a
 * query of their own, which does not depend on that set. Both paths resolve an item's downloads
 * through the same helper, from the single id column and the JSON id list together.
 */
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/executions/data/playlist_store/playlist_execution_item_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_tables.h"
#include "features/executions/data/source_store/source_execution_store.h"

namespace korvel {

using namespace PlaylistExecutionTables;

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

} // namespace

QSet<QString> SourceExecutionStore::activeExecutionIds(DatabaseSession& db)
{
    QSet<QString> ids;
    // An item in 'skeleton', 'enriching' or 'extracting' makes its execution active by itself,
    // while a 'queued' one needs an unfinished linked download: if its only download is
    // 'completed', it does not count. The CASE in the query keeps json_each away from malformed
    // JSON, on which SQLite would fail the whole statement. Several matching items still give one
    // row for each execution.
    for (const SqlRow& row : db.connection().select(kActiveExecutionIdsQuery))
        if (!row.at(0).isNull())
            ids.insert(row.at(0).toText());
    return ids;
}

namespace {

// Builds the placeholders and appends the values in the same pass, so their numbers agree: two ids
// give "(?, ?)" and two new entries in args.
QString executionIdList(const QSet<QString>& ids, SqlArgs& args)
{
    QStringList marks;
    for (const QString& id : ids) {
        args.push_back(id);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
}

} // namespace

SourceExecutionActivitySnapshot SourceExecutionStore::activitySnapshot(DatabaseSession& db,
                                                                      const QSet<qint64>& activeDownloadIds)
{
    SourceExecutionActivitySnapshot result;
    const QSet<QString> ids = activeExecutionIds(db);
    // Without active executions the default snapshot stands, and no empty IN list is built.
    if (ids.isEmpty())
        return result;
    result.activeExecutionCount = ids.size();
    auto& sql = db.connection();
    SqlArgs args;
    const QString executions = executionIdList(ids, args);
    // Counts executions, not items: two watched items waiting in one execution add one.
    result.waitingLiveExecutionCount =
        sql.scalar(QStringLiteral("SELECT COUNT(DISTINCT execution_id) FROM playlist_execution_items WHERE execution_id IN ")
                       + executions
                       + QStringLiteral(" AND trigger_kind = 'liveWatch' AND state = 'skeleton' AND next_probe_at IS NOT NULL"),
                   args)
            .toInt();
    // The live count is already set here; only the ownership query is skipped, as there is nothing
    // to match.
    if (activeDownloadIds.isEmpty())
        return result;
    // The same args serve again because the id list holds the only placeholders in either query.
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

// Looks at neither the item's state nor the download's status, so ids of finished downloads are
// included as well. An execution in a terminal state holds nothing, even if its intent still says
// 'pause'.
QSet<qint64> SourceExecutionStore::downloadIdsHeldByPausedExecutions(DatabaseSession& db)
{
    QSet<qint64> held;
    for (const SqlRow& row : db.connection().select(
             QStringLiteral("SELECT i.download_id, i.download_ids_json FROM playlist_execution_items i"
                            " JOIN playlist_execution_sessions s ON s.id = i.execution_id"
                            " WHERE s.control_intent = 'pause' AND s.state NOT IN ")
             + kTerminalStates + QStringLiteral(" AND (i.download_id IS NOT NULL OR i.download_ids_json IS NOT NULL)")))
        for (const qint64 id : PlaylistExecutionItemRows::linkedDownloadIds(row.at(0).optInt(), row.at(1).optText()))
            held.insert(id);
    return held;
}

} // namespace korvel
