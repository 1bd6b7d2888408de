/*
 * Reads the downloads table for lookups and lists, inserts into it, and clears entries from the
 * history. Clearing deletes no downloads row: it sets history_visible to false, and it can remove
 * the item-projected playlist executions tied to the row. The bulk clears go through
 * hideClearable, so that this cleanup and the flag change share one transaction. Long id lists are
 * either split at kIdChunk or passed through a temporary table.
 */
#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/database/history_expressions.h"
#include "core/database/sql_lists.h"
#include "core/database/sql_names.h"

namespace korvel {

namespace {
// Starts with WHERE because rows() takes the whole clause; further conditions are appended with
// AND. singleRow(), update() and remove() take the bare condition instead.
const QString kVisibleWhere = QStringLiteral("WHERE is_vaulted = 0 AND history_visible = 1");
} // namespace

qint64 DatabaseSession::insertDownload(const Companion& download)
{
    // The identity step needs the id of the new row, so it follows the insert; sharing a
    // transaction keeps a failure there from leaving a download without it.
    return transaction([&] {
        const qint64 id = insert(download);
        materializeMediaIdentity(id);
        return id;
    });
}

std::optional<TableRow> DatabaseSession::getDownloadById(qint64 id)
{
    return singleRow(kDownloadsTable, QStringLiteral("id = ?1"), {id});
}

std::vector<TableRow> DatabaseSession::getAllDownloads()
{
    return rows(kDownloadsTable, kVisibleWhere + QStringLiteral(" ORDER BY created_at DESC"));
}

std::vector<TableRow> DatabaseSession::getDownloadsByStatus(const QString& status)
{
    return rows(kDownloadsTable, kVisibleWhere + QStringLiteral(" AND status = ?1"), {status});
}

std::vector<TableRow> DatabaseSession::getDownloadsByIdsAndStatuses(const QList<qint64>& ids, const QStringList& statuses)
{
    // Without this, an id repeated in two chunks would return its row twice.
    const QList<qint64> uniqueIds = distinct(ids);
    const QStringList uniqueStatuses = distinct(statuses);
    std::vector<TableRow> out;
    if (uniqueIds.isEmpty() || uniqueStatuses.isEmpty())
        return out;
    // Ids are chunked so that any number of them stays below SQLite's parameter limit.
    forChunks(uniqueIds, kIdChunk, [&](const QList<qint64>& chunk) {
        SqlArgs args = toArgs(chunk);
        const SqlArgs statusArgs = toArgs(uniqueStatuses);
        // The statuses follow the ids in the bound list, matching the placeholder numbers: 3 ids
        // and 2 statuses give ?1 to ?3 and ?4 to ?5. Every chunk binds all statuses again.
        args.insert(args.end(), statusArgs.begin(), statusArgs.end());
        auto found = rows(kDownloadsTable, QStringLiteral("WHERE id IN (%1) AND status IN (%2)")
                                          .arg(placeholders(1, int(chunk.size())), placeholders(int(chunk.size()) + 1, int(uniqueStatuses.size()))),
                          args);
        std::move(found.begin(), found.end(), std::back_inserter(out));
    });
    // Rows come in the order the chunks were read, with no sorting across them.
    return out;
}

std::optional<TableRow> DatabaseSession::getDownloadBySourceReference(const QString& reference)
{
    // Several downloads may share a reference, which singleRow() would treat as an error, so the
    // newest one is picked with LIMIT 1.
    auto found = rows(kDownloadsTable, QStringLiteral("WHERE (url = ?1 OR source_url = ?1) AND status NOT IN ('failed', 'cancelled') ORDER BY created_at DESC LIMIT 1"),
                      {reference});
    return found.empty() ? std::nullopt : std::optional(found.front());
}

void DatabaseSession::deleteItemProjectedExecutionsForDownloadIds(const QList<qint64>& ids)
{
    const QList<qint64> unique = distinct(ids);
    if (unique.isEmpty())
        return;
    QList<QString> executions;
    forChunks(unique, kIdChunk, [&](const QList<qint64>& chunk) {
        const auto found = m_db.select(
            QStringLiteral("SELECT playlist_execution_items.execution_id AS execution_id FROM playlist_execution_items "
                           "INNER JOIN playlist_execution_sessions ON playlist_execution_sessions.id = playlist_execution_items.execution_id "
                           "WHERE playlist_execution_items.download_id IN (%1) AND playlist_execution_sessions.history_projection = 'item'")
                .arg(placeholders(1, int(chunk.size()))),
            toArgs(chunk));
        // One execution can own several of the given downloads, even in different chunks, so its
        // id is kept only once.
        for (const auto& row : found)
            if (!executions.contains(row.at(0).toText()))
                executions.push_back(row.at(0).toText());
    });
    forChunks(executions, kIdChunk, [&](const QList<QString>& chunk) {
        remove(QStringLiteral("playlist_execution_sessions"), QStringLiteral("id IN (%1)").arg(placeholders(1, int(chunk.size()))), toArgs(chunk));
    });
}

void DatabaseSession::hideDownloadFromHistory(qint64 id, bool removeHistoryProjection)
{
    // The executions are found through their download id, and both writes take effect together or
    // not at all.
    transaction([&] {
        if (removeHistoryProjection)
            deleteItemProjectedExecutionsForDownloadIds({id});
        Companion hidden(AppSchema::table(kDownloadsTable));
        hidden.set(QStringLiteral("history_visible"), false);
        update(hidden, QStringLiteral("id = ?1"), {id});
    });
}

namespace {
qint64 hideClearable(DatabaseSession& session, const QString& condition, const SqlArgs& args)
{
    return session.transaction([&] {
        QList<qint64> ids;
        // The ids must be read before the update: the conditions passed in require history_visible
        // = 1, so afterwards they would no longer match these rows.
        for (const auto& row : session.connection().select(QStringLiteral("SELECT id FROM downloads WHERE ") + condition, args))
            ids << row.at(0).toInt();
        session.deleteItemProjectedExecutionsForDownloadIds(ids);
        Companion hidden(AppSchema::table(kDownloadsTable));
        hidden.set(QStringLiteral("history_visible"), false);
        return session.update(hidden, condition, args);
    });
}
} // namespace

qint64 DatabaseSession::deleteFailedDownloads(const QList<qint64>& keep)
{
    const QList<qint64> kept = distinct(keep);
    // The kept ids go through a temporary table so that any number of them binds safely.
    if (kept.size() > kIdChunk) {
        // A list of 400 ids still binds directly; from 401 on the table is used. hideClearable's
        // own transaction nests in this one, so filling, hiding and emptying belong together.
        return transaction([&] {
            m_db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS kept_download_ids (id INTEGER PRIMARY KEY)"));
            // The temporary table lives as long as the connection, so ids left in it would wrongly
            // protect downloads in a later call.
            m_db.execute(QStringLiteral("DELETE FROM kept_download_ids"));
            for (const qint64 id : kept)
                m_db.execute(QStringLiteral("INSERT OR IGNORE INTO kept_download_ids (id) VALUES (?1)"), {id});
            const qint64 hidden = hideClearable(*this, QStringLiteral("status = 'failed' AND history_visible = 1 AND id NOT IN (SELECT id FROM kept_download_ids)"), {});
            m_db.execute(QStringLiteral("DELETE FROM kept_download_ids"));
            return hidden;
        });
    }
    return hideClearable(*this,
                         QStringLiteral("status = 'failed' AND history_visible = 1 AND id NOT IN (%1)").arg(placeholders(1, int(kept.size()))),
                         toArgs(kept));
}

qint64 DatabaseSession::deleteCompletedDownloads()
{
    // Vaulted downloads are left out and keep their flag. The result is the number of rows hidden.
    return hideClearable(*this, QStringLiteral("status = 'completed' AND is_vaulted = 0 AND history_visible = 1"), {});
}

} // namespace korvel
