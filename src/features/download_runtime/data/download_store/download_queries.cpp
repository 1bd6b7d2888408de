/*
 * Builds and runs the SQL that reads, inserts and hides rows of the downloads table, against the
 * session each call is given. Lookups by id share one chunked reader. The two clearing functions
 * share one hiding step, which marks rows invisible instead of deleting them and first removes the
 * playlist execution sessions projected as single items. Writes that belong together run in one
 * transaction.
 */
#include "features/download_runtime/data/download_store/download_queries.h"

#include "core/database/app_schema.h"
#include "core/database/history_expressions.h"
#include "core/database/sql_lists.h"
#include "core/database/sql_names.h"
#include "core/utils/json.h"

namespace korvel::DownloadSql {

namespace {
// Already opens the WHERE clause, so callers append " AND ..." or " ORDER BY ..." with a leading
// space.
const QString kVisibleWhere = QStringLiteral("WHERE is_vaulted = 0 AND history_visible = 1");

// Rows among `ids` that meet the condition `more` gives from its first free
// placeholder. Ids are chunked so that any number of them stays below
// SQLite's parameter limit.
template <class More>
std::vector<TableRow> rowsByIds(DatabaseSession& session, const QList<qint64>& ids, const SqlArgs& moreArgs, More more)
{
    std::vector<TableRow> out;
    // Repeated ids are dropped before chunking; the same id in two chunks would return its row
    // twice. The rows arrive chunk by chunk with no ORDER BY, so callers must not rely on their
    // order.
    forChunks(distinct(ids), DatabaseSession::kIdChunk, [&](const QList<qint64>& chunk) {
        // The argument order mirrors the placeholder numbers: ids first, then the extra values.
        // With 3 ids and 2 statuses the ids bind to ?1 to ?3 and more(4) yields the text for ?4
        // and ?5. The text is built anew per chunk because a shorter last chunk shifts the first
        // free number.
        SqlArgs args = toArgs(chunk);
        args.insert(args.end(), moreArgs.begin(), moreArgs.end());
        auto found = session.rows(kDownloadsTable, QStringLiteral("WHERE id IN (%1)").arg(placeholders(1, int(chunk.size())))
                                                       + more(int(chunk.size()) + 1),
                                  args);
        std::move(found.begin(), found.end(), std::back_inserter(out));
    });
    return out;
}
} // namespace

qint64 insertDownload(DatabaseSession& session, const Companion& download)
{
    return session.transaction([&] {
        const qint64 id = session.insert(download);
        // Needs the id that the insert has just produced, so it must come second.
        materializeMediaIdentity(session, id);
        return id;
    });
}

// Applies no visibility filter: a hidden or vaulted row is found as well.
std::optional<TableRow> getDownloadById(DatabaseSession& session, qint64 id)
{
    return session.singleRow(kDownloadsTable, QStringLiteral("id = ?1"), {id});
}

std::vector<TableRow> getAllDownloads(DatabaseSession& session)
{
    return session.rows(kDownloadsTable, kVisibleWhere + QStringLiteral(" ORDER BY created_at DESC"));
}

std::vector<TableRow> getDownloadsByStatus(DatabaseSession& session, const QString& status)
{
    return session.rows(kDownloadsTable, kVisibleWhere + QStringLiteral(" AND status = ?1"), {status});
}

qint64 countFinishedLinks(DatabaseSession& session, const QStringList& urls)
{
    // The links travel as one JSON array, so any number of them binds as one value.
    Json list = Json::array();
    for (const QString& url : urls)
        list.push_back(toStdString(url));
    // Counts links, not rows: for links a, a and b, where a has two completed rows and b only a
    // failed one, the answer is 1. Rows hidden from the history still count, and an empty list
    // gives 0.
    return session.connection()
        .scalar(QStringLiteral("SELECT COUNT(DISTINCT url) FROM downloads WHERE status = 'completed' AND is_vaulted = 0"
                               " AND url IN (SELECT value FROM json_each(?1))"),
                {toQString(list.dump())})
        .toInt();
}

std::vector<TableRow> getRunningDownloads(DatabaseSession& session)
{
    return session.rows(kDownloadsTable,
                        QStringLiteral("WHERE status IN ('downloading', 'postProcessing', 'merging', 'remuxing', 'converting')"));
}

std::vector<TableRow> getDownloadsByIdsAndStatuses(DatabaseSession& session, const QList<qint64>& ids, const QStringList& statuses)
{
    const QStringList uniqueStatuses = distinct(statuses);
    // No status can match an empty list, so the answer is known without a query.
    if (uniqueStatuses.isEmpty())
        return {};
    return rowsByIds(session, ids, toArgs(uniqueStatuses), [&](int next) {
        return QStringLiteral(" AND status IN (%1)").arg(placeholders(next, int(uniqueStatuses.size())));
    });
}

std::vector<TableRow> getDownloadsByIds(DatabaseSession& session, const QList<qint64>& ids)
{
    return rowsByIds(session, ids, {}, [](int) { return QString(); });
}

std::optional<TableRow> getDownloadBySourceReference(DatabaseSession& session, const QString& reference)
{
    // One bound value is compared with both columns. Of several matches the newest by created_at
    // wins, and hidden or vaulted rows can match too.
    auto found = session.rows(kDownloadsTable, QStringLiteral("WHERE (url = ?1 OR source_url = ?1) AND status NOT IN ('failed', 'cancelled') ORDER BY created_at DESC LIMIT 1"),
                      {reference});
    return found.empty() ? std::nullopt : std::optional(found.front());
}

// Removes whole execution sessions, not single items: one item pointing at a given download is
// enough, provided the session's history_projection is 'item'. It opens no transaction itself; the
// hiding functions here call it inside theirs.
void deleteItemProjectedExecutionsForDownloadIds(DatabaseSession& session, const QList<qint64>& ids)
{
    const QList<qint64> unique = distinct(ids);
    if (unique.isEmpty())
        return;
    QList<QString> executions;
    forChunks(unique, DatabaseSession::kIdChunk, [&](const QList<qint64>& chunk) {
        const auto found = session.connection().select(
            QStringLiteral("SELECT playlist_execution_items.execution_id AS execution_id FROM playlist_execution_items "
                           "INNER JOIN playlist_execution_sessions ON playlist_execution_sessions.id = playlist_execution_items.execution_id "
                           "WHERE playlist_execution_items.download_id IN (%1) AND playlist_execution_sessions.history_projection = 'item'")
                .arg(placeholders(1, int(chunk.size()))),
            toArgs(chunk));
        for (const auto& row : found)
            if (!executions.contains(row.at(0).toText()))
                executions.push_back(row.at(0).toText());
    });
    forChunks(executions, DatabaseSession::kIdChunk, [&](const QList<QString>& chunk) {
        session.remove(QStringLiteral("playlist_execution_sessions"), QStringLiteral("id IN (%1)").arg(placeholders(1, int(chunk.size()))), toArgs(chunk));
    });
}

// The downloads row itself stays and only its history_visible flag changes, so getDownloadById
// still finds it.
void hideDownloadFromHistory(DatabaseSession& session, qint64 id, bool removeHistoryProjection)
{
    session.transaction([&] {
        if (removeHistoryProjection)
            deleteItemProjectedExecutionsForDownloadIds(session, {id});
        Companion hidden(AppSchema::table(kDownloadsTable));
        hidden.set(QStringLiteral("history_visible"), false);
        session.update(hidden, QStringLiteral("id = ?1"), {id});
    });
}

namespace {
// The condition comes without WHERE and serves both the SELECT and the update with the same
// arguments, so it must pick the same rows each time. The shared transaction keeps the two in
// step.
qint64 hideClearable(DatabaseSession& session, const QString& condition, const SqlArgs& args)
{
    return session.transaction([&] {
        // The ids have to be read before the update: the callers' conditions include
        // history_visible = 1, which no longer holds for a row once it is hidden.
        QList<qint64> ids;
        for (const auto& row : session.connection().select(QStringLiteral("SELECT id FROM downloads WHERE ") + condition, args))
            ids << row.at(0).toInt();
        deleteItemProjectedExecutionsForDownloadIds(session, ids);
        Companion hidden(AppSchema::table(kDownloadsTable));
        hidden.set(QStringLiteral("history_visible"), false);
        return session.update(hidden, condition, args);
    });
}
} // namespace

qint64 deleteFailedDownloads(DatabaseSession& session, const QList<qint64>& keep)
{
    const QList<qint64> kept = distinct(keep);
    // The kept ids go through a temporary table so that any number of them binds safely.
    if (kept.size() > DatabaseSession::kIdChunk) {
        return session.transaction([&] {
            // A temporary table lasts as long as its connection, so it may exist from an earlier
            // call; hence IF NOT EXISTS and the DELETE that empties it before filling.
            session.connection().execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS kept_download_ids (id INTEGER PRIMARY KEY)"));
            session.connection().execute(QStringLiteral("DELETE FROM kept_download_ids"));
            for (const qint64 id : kept)
                session.connection().execute(QStringLiteral("INSERT OR IGNORE INTO kept_download_ids (id) VALUES (?1)"), {id});
            // hideClearable opens its own transaction inside this one, so this path relies on the
            // session accepting nested transactions.
            const qint64 hidden = hideClearable(session, QStringLiteral("status = 'failed' AND history_visible = 1 AND id NOT IN (SELECT id FROM kept_download_ids)"), {});
            session.connection().execute(QStringLiteral("DELETE FROM kept_download_ids"));
            return hidden;
        });
    }
    return hideClearable(session,
                         QStringLiteral("status = 'failed' AND history_visible = 1 AND id NOT IN (%1)").arg(placeholders(1, int(kept.size()))),
                         toArgs(kept));
}

// The hidden rows keep their completed status, so countFinishedLinks goes on counting their links.
qint64 deleteCompletedDownloads(DatabaseSession& session)
{
    return hideClearable(session, QStringLiteral("status = 'completed' AND is_vaulted = 0 AND history_visible = 1"), {});
}

} // namespace korvel::DownloadSql
