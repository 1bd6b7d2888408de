/*
 * Reads and writes the vault tables and the download rows tied to them. Most methods are one
 * statement through the session's shared helpers, and the updates fill a Companion with just the
 * columns to change. Binding a reservation to a new download and resetting the vault take several
 * steps, so each runs in a transaction that acquires the capacity write lock first. Phases, kinds
 * and statuses are plain text compared with literals, so a renamed value has to change in every
 * place that compares it.
 */
#include "core/database/app_schema.h"
#include "core/database/database_errors.h"
#include "core/database/database_session.h"
#include "core/database/sql_lists.h"

namespace korvel {

namespace {
const QString kVaultItems = QStringLiteral("vault_items");
const QString kOperations = QStringLiteral("vault_operations");
const QString kReservations = QStringLiteral("vault_capacity_reservations");
} // namespace

void DatabaseSession::insertVaultItem(const Companion& item) { insert(item); }

std::optional<TableRow> DatabaseSession::getVaultItemById(const QString& id) { return singleRow(kVaultItems, QStringLiteral("id = ?1"), {id}); }

void DatabaseSession::updateVaultItemStatus(const QString& id, const QString& status)
{
    Companion item(AppSchema::table(kVaultItems));
    // Only status is written; the row's other columns keep their values. An id that matches
    // nothing changes no row.
    item.set(QStringLiteral("status"), status);
    update(item, QStringLiteral("id = ?1"), {id});
}

void DatabaseSession::insertVaultObject(const Companion& object) { insert(object); }

void DatabaseSession::insertVaultOperation(const Companion& operation) { insert(operation); }

std::optional<TableRow> DatabaseSession::getVaultOperationById(const QString& id)
{
    return singleRow(kOperations, QStringLiteral("id = ?1"), {id});
}

void DatabaseSession::updateVaultOperationPhase(const QString& id, const QString& phase, std::optional<bool> commitStarted)
{
    Companion operation(AppSchema::table(kOperations));
    operation.set(QStringLiteral("phase"), phase).set(QStringLiteral("updated_at"), now());
    // Without a value the stored flag stays as it is; passing false writes false.
    if (commitStarted)
        operation.set(QStringLiteral("commit_started"), *commitStarted);
    update(operation, QStringLiteral("id = ?1"), {id});
}

std::vector<TableRow> DatabaseSession::getPendingVaultOperations()
{
    // Pending means every phase except the two final ones, so a newly added phase counts as
    // pending until it is listed here.
    return rows(kOperations, QStringLiteral("WHERE phase NOT IN ('committed', 'failedBeforeCommit')"));
}

void DatabaseSession::insertVaultCapacityReservation(const Companion& reservation) { insert(reservation); }

std::optional<TableRow> DatabaseSession::getVaultCapacityReservationById(const QString& id)
{
    return singleRow(kReservations, QStringLiteral("id = ?1"), {id});
}

std::optional<TableRow> DatabaseSession::getVaultCapacityReservationByDownloadId(qint64 downloadId)
{
    // Finds nothing for a reservation that is not bound yet, because its download_id is NULL and
    // NULL never equals a bound argument.
    return singleRow(kReservations, QStringLiteral("download_id = ?1"), {downloadId});
}

std::optional<TableRow> DatabaseSession::getVaultCapacityReservationByVaultItemId(const QString& vaultItemId)
{
    return singleRow(kReservations, QStringLiteral("vault_item_id = ?1"), {vaultItemId});
}

std::vector<TableRow> DatabaseSession::getVaultCapacityReservations() { return rows(kReservations); }

std::vector<TableRow> DatabaseSession::getVaultCapacityReservationsByCommands(const QStringList& commandIds)
{
    std::vector<TableRow> out;
    // Chunks keep the number of bound arguments per statement limited. Duplicates go first, as an
    // id repeated in two chunks would return its rows twice. The result follows the chunks and has
    // no defined order within one.
    forChunks(distinct(commandIds), kIdChunk, [&](const QStringList& chunk) {
        auto found = rows(kReservations, QStringLiteral("WHERE command_id IN (%1)").arg(placeholders(1, int(chunk.size()))), toArgs(chunk));
        std::move(found.begin(), found.end(), std::back_inserter(out));
    });
    return out;
}

qint64 DatabaseSession::updateVaultCapacityReservationPhase(const QString& id, const QString& phase, const std::optional<QString>& expectedPhase)
{
    Companion reservation(AppSchema::table(kReservations));
    reservation.set(QStringLiteral("phase"), phase).set(QStringLiteral("updated_at"), now());
    // The expected phase is tested in the same statement that writes the new one. If the row has
    // moved on from 'reserved' to another phase, a caller expecting 'reserved' gets 0 and has
    // changed nothing.
    if (expectedPhase)
        return update(reservation, QStringLiteral("id = ?1 AND phase = ?2"), {id, *expectedPhase});
    return update(reservation, QStringLiteral("id = ?1"), {id});
}

qint64 DatabaseSession::bindVaultCapacityReservation(const QString& id, qint64 downloadId)
{
    Companion reservation(AppSchema::table(kReservations));
    reservation.set(QStringLiteral("download_id"), downloadId).set(QStringLiteral("updated_at"), now());
    // The conditions allow a reservation to be bound once: the first call returns 1, and a second
    // call with the same id returns 0 because download_id is no longer NULL.
    return update(reservation, QStringLiteral("id = ?1 AND download_id IS NULL AND phase = 'reserved'"), {id});
}

qint64 DatabaseSession::deleteVaultCapacityReservation(const QString& id)
{
    return remove(kReservations, QStringLiteral("id = ?1"), {id});
}

qint64 DatabaseSession::insertDownloadAndBindVaultReservation(const Companion& download, const QString& reservationId)
{
    return transaction([&] {
        // Taken before the reservation is read, so the checks and the binding below fall under the
        // same lock.
        acquireVaultCapacityWriteLock();
        const auto reservation = getVaultCapacityReservationById(reservationId);
        // Refuses a reservation that is missing, of another kind, past the reserved phase or
        // already bound, before any download is inserted.
        if (!reservation || reservation->text(QStringLiteral("kind")) != QStringLiteral("directDownload")
            || reservation->text(QStringLiteral("phase")) != QStringLiteral("reserved") || reservation->optInteger(QStringLiteral("download_id")))
            throw DatabaseStateError(QStringLiteral("vault_reservation_bind_rejected"));
        const qint64 id = insert(download);
        // Needs the new row's id, so it can only follow the insert.
        materializeMediaIdentity(id);
        // The update repeats the phase and binding tests and must hit exactly one row. Throwing
        // here abandons the transaction, so no download is left without its reservation.
        if (bindVaultCapacityReservation(reservationId, id) != 1)
            throw DatabaseStateError(QStringLiteral("vault_reservation_bind_rejected"));
        return id;
    });
}

void DatabaseSession::stripDownloadRowForVault(qint64 downloadId, const QString& vaultItemId)
{
    // Read before the update, which clears media_item_id; afterwards the identity to delete could
    // no longer be found from this row.
    const auto row = getDownloadById(downloadId);
    const std::optional<QString> mediaItemId = row ? row->optText(QStringLiteral("media_item_id")) : std::nullopt;
    Companion stub(AppSchema::table(QStringLiteral("downloads")));
    // The row itself stays, with its id, as a stub that points to the vault item. These columns
    // get empty or neutral values, while the ones in the list below become NULL.
    stub.set(QStringLiteral("url"), QStringLiteral("vault://") + vaultItemId)
        .set(QStringLiteral("filename"), QStringLiteral("vaulted"))
        .set(QStringLiteral("save_path"), QString())
        .set(QStringLiteral("user_note"), QString())
        .set(QStringLiteral("source_url"), QString())
        .set(QStringLiteral("platform"), QStringLiteral("unknown"))
        .set(QStringLiteral("is_vaulted"), true)
        .set(QStringLiteral("updated_at"), now());
    // Each column is set to NULL explicitly, because a column left out of the Companion would keep
    // its old content. A new column that describes the download has to be added here to be cleared
    // as well.
    for (const char* column : {"thumbnail", "local_thumbnail_path", "error_message", "title", "description", "uploader", "duration",
                               "view_count", "upload_date", "chapters_json", "recurrence_rule_json", "temp_dir_path", "playlist_id",
                               "playlist_title", "playlist_index", "browser_intent_id", "execution_plan_json", "source_kind", "source_id",
                               "source_selection_id", "source_collection_url", "media_item_id"})
        stub.set(QLatin1String(column), SqlValue());
    update(stub, QStringLiteral("id = ?1"), {downloadId});
    // Runs after the update, when this row no longer refers to the identity.
    if (mediaItemId)
        deleteMediaIdentity(*mediaItemId);
    // Clears the rows that still link to the download by its id. This method opens no transaction
    // of its own, so its steps succeed or fail together only inside a caller's transaction.
    for (const char* table : {"download_tags", "user_playlist_items", "browser_intent_journal_entries"})
        remove(QLatin1String(table), QStringLiteral("download_id = ?1"), {downloadId});
}

// Returns every download, vaulted or not; the choice of ids for resetVaultState is left to the
// caller.
std::vector<TableRow> DatabaseSession::getDownloadsForVaultReset() { return rows(QStringLiteral("downloads")); }

void DatabaseSession::resetVaultState(const QList<qint64>& downloadIds)
{
    // Duplicates are removed once, and the same list serves both passes below.
    const QList<qint64> ids = distinct(downloadIds);
    transaction([&] {
        acquireVaultCapacityWriteLock();
        // Journal entries carry a download_id, so they go before the downloads they name.
        forChunks(ids, kIdChunk, [&](const QList<qint64>& chunk) {
            remove(QStringLiteral("browser_intent_journal_entries"), QStringLiteral("download_id IN (%1)").arg(placeholders(1, int(chunk.size()))), toArgs(chunk));
        });
        // The condition matches every row: these tables are emptied whatever ids were passed, even
        // for an empty list. Reservations refer to items by vault_item_id and are removed before
        // them.
        for (const char* table : {"vault_operations", "vault_capacity_reservations", "vault_objects", "vault_items"})
            remove(QLatin1String(table), QStringLiteral("1 = 1"));
        // Only the listed downloads are deleted; other rows of the table stay.
        forChunks(ids, kIdChunk, [&](const QList<qint64>& chunk) {
            remove(QStringLiteral("downloads"), QStringLiteral("id IN (%1)").arg(placeholders(1, int(chunk.size()))), toArgs(chunk));
        });
    });
}

} // namespace korvel
