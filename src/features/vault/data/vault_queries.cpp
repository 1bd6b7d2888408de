/*
 * Holds the statements that record what happens to vaulted content, from inserting an item to
 * wiping the vault's tables. Each function works on the session it is given and keeps no state
 * between calls. Operation rows act as a journal: their phase and commit_started columns are
 * written as the work goes on and read back later to decide how an interrupted operation ends.
 * Vaulting a download blanks its row instead of deleting it, while a reset deletes rows. Of these
 * functions, resetVaultState alone opens a transaction; a caller that needs others to succeed or
 * fail together must group them.
 */
#include "features/vault/data/vault_queries.h"

#include "core/database/app_schema.h"
#include "core/database/sql_lists.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/download_runtime/data/download_store/vault_capacity_queries.h"

namespace korvel::VaultSql {

namespace {
const QString kVaultItems = QStringLiteral("vault_items");
const QString kOperations = QStringLiteral("vault_operations");
} // namespace

void insertVaultItem(DatabaseSession& session, const Companion& item) { session.insert(item); }

std::optional<TableRow> getVaultItemById(DatabaseSession& session, const QString& id) { return session.singleRow(kVaultItems, QStringLiteral("id = ?1"), {id}); }

void updateVaultItemStatus(DatabaseSession& session, const QString& id, const QString& status)
{
    Companion item(AppSchema::table(kVaultItems));
    item.set(QStringLiteral("status"), status);
    session.update(item, QStringLiteral("id = ?1"), {id});
}

void insertVaultObject(DatabaseSession& session, const Companion& object) { session.insert(object); }

void insertVaultOperation(DatabaseSession& session, const Companion& operation) { session.insert(operation); }

std::optional<TableRow> getVaultOperationById(DatabaseSession& session, const QString& id)
{
    return session.singleRow(kOperations, QStringLiteral("id = ?1"), {id});
}

// Without a value for commitStarted the stored flag stays as it is, so a later phase change does
// not erase the fact that a commit had begun. Reconciliation chooses between finishing and
// discarding by that flag.
void updateVaultOperationPhase(DatabaseSession& session, const QString& id, const QString& phase, std::optional<bool> commitStarted)
{
    Companion operation(AppSchema::table(kOperations));
    operation.set(QStringLiteral("phase"), phase).set(QStringLiteral("updated_at"), session.now());
    if (commitStarted)
        operation.set(QStringLiteral("commit_started"), *commitStarted);
    session.update(operation, QStringLiteral("id = ?1"), {id});
}

std::vector<TableRow> getPendingVaultOperations(DatabaseSession& session)
{
    // The finished phases are listed, not the open ones, so a phase added later counts as pending
    // until it is named here.
    return session.rows(kOperations, QStringLiteral("WHERE phase NOT IN ('committed', 'failedBeforeCommit')"));
}

void stripDownloadRowForVault(DatabaseSession& session, qint64 downloadId, const QString& vaultItemId)
{
    // Read before the update, which clears media_item_id; afterwards the identity to delete could
    // no longer be found.
    const auto row = DownloadSql::getDownloadById(session, downloadId);
    const std::optional<QString> mediaItemId = row ? row->optText(QStringLiteral("media_item_id")) : std::nullopt;
    Companion stub(AppSchema::table(QStringLiteral("downloads")));
    stub.set(QStringLiteral("url"), QStringLiteral("vault://") + vaultItemId)
        .set(QStringLiteral("filename"), QStringLiteral("vaulted"))
        .set(QStringLiteral("save_path"), QString())
        .set(QStringLiteral("user_note"), QString())
        .set(QStringLiteral("source_url"), QString())
        .set(QStringLiteral("platform"), QStringLiteral("unknown"))
        .set(QStringLiteral("is_vaulted"), true)
        .set(QStringLiteral("updated_at"), session.now());
    for (const char* column : {"thumbnail", "local_thumbnail_path", "error_message", "title", "description", "uploader", "duration",
                               "view_count", "upload_date", "chapters_json", "recurrence_rule_json", "temp_dir_path", "playlist_id",
                               "playlist_title", "playlist_index", "browser_intent_id", "execution_plan_json", "source_kind", "source_id",
                               "source_selection_id", "source_collection_url", "media_item_id"})
        stub.set(QLatin1String(column), SqlValue());
    session.update(stub, QStringLiteral("id = ?1"), {downloadId});
    // Comes after the update, when this row no longer refers to the identity.
    if (mediaItemId)
        DownloadSql::deleteMediaIdentity(session, *mediaItemId);
    for (const char* table : {"download_tags", "user_playlist_items", "browser_intent_journal_entries"})
        session.remove(QLatin1String(table), QStringLiteral("download_id = ?1"), {downloadId});
}

std::vector<TableRow> getDownloadsForVaultReset(DatabaseSession& session)
{
    // Inbox paths are told apart by the caller, as for the inbox candidates.
    return session.rows(QStringLiteral("downloads"),
                        QStringLiteral("WHERE COALESCE(is_vaulted, 0) <> 0 OR lower(save_path) LIKE '%inbox%' OR id IN "
                                       "(SELECT download_id FROM vault_capacity_reservations "
                                       "WHERE kind = 'directDownload' AND download_id IS NOT NULL) ORDER BY id"));
}

std::optional<TableRow> getDownloadForVaultReset(DatabaseSession& session, qint64 downloadId)
{
    // Looks at the id alone and not at the conditions of getDownloadsForVaultReset, so a row that
    // has stopped meeting them is still found.
    return session.singleRow(QStringLiteral("downloads"), QStringLiteral("id = ?1"), {downloadId});
}

std::vector<TableRow> getUnvaultedInboxCandidates(DatabaseSession& session)
{
    // Every inbox path holds "inbox" in some case; lower() folds ASCII, which is enough for that word.
    return session.rows(QStringLiteral("downloads"),
                        QStringLiteral("WHERE COALESCE(is_vaulted, 0) = 0 AND lower(save_path) LIKE '%inbox%'"));
}

void resetVaultState(DatabaseSession& session, const QList<qint64>& downloadIds)
{
    const QList<qint64> ids = distinct(downloadIds);
    session.transaction([&] {
        // Taken before the first delete, so the reservations are not changed until the lock is
        // held.
        VaultCapacitySql::acquireVaultCapacityWriteLock(session);
        forChunks(ids, DatabaseSession::kIdChunk, [&](const QList<qint64>& chunk) {
            session.remove(QStringLiteral("browser_intent_journal_entries"), QStringLiteral("download_id IN (%1)").arg(placeholders(1, int(chunk.size()))), toArgs(chunk));
        });
        // The condition holds for every row: these tables are emptied whole, whatever ids were
        // passed. Operations and reservations carry a vault_item_id and so go before vault_items.
        for (const char* table : {"vault_operations", "vault_capacity_reservations", "vault_objects", "vault_items"})
            session.remove(QLatin1String(table), QStringLiteral("1 = 1"));
        // Downloads go last because the journal entries and reservations deleted above refer to
        // them by download_id. The ids are bound in chunks to limit the variables of one
        // statement.
        forChunks(ids, DatabaseSession::kIdChunk, [&](const QList<qint64>& chunk) {
            session.remove(QStringLiteral("downloads"), QStringLiteral("id IN (%1)").arg(placeholders(1, int(chunk.size()))), toArgs(chunk));
        });
    });
}

} // namespace korvel::VaultSql
