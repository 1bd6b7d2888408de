/*
 * Records a move into the vault in the application database: first a journal row that passes
 * through phases, at the end the item with its objects. Each method wraps its SQL in a lambda and
 * hands it to the shared database, so the object itself keeps nothing between calls but that
 * database and the id generator. A caller begins an operation, keeps the returned id, advances it
 * as the files are handled and passes it to the commit, which accepts it only in phase
 * objectsVerified. The commit also ties the journal to the move's capacity reservation.
 */
#include "features/vault/data/vault_repository.h"

#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/errors/result.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/data/vault_crypto_service.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/data/vault_queries.h"
#include "features/download_runtime/data/download_store/vault_capacity_queries.h"

namespace korvel::vault {

// An empty generator, the header's default, falls back to newVaultUuid, so m_uuid can be called
// without a check.
VaultRepository::VaultRepository(std::shared_ptr<AppDatabase> database, UuidGenerator uuid)
    : m_database(std::move(database))
    , m_uuid(uuid ? std::move(uuid) : UuidGenerator(&newVaultUuid)) {}

QCoro::Task<QString> VaultRepository::beginOperation(QString detailJson, std::optional<QString> vaultItemId) {
    // The id is made outside the lambda so that the inserted row and the returned value carry the
    // same one.
    const QString id = m_uuid();
    auto insert = [=](DatabaseSession& s) {
        Companion operation(AppSchema::table(QStringLiteral("vault_operations")));
        operation.set(QStringLiteral("id"), id)
            .set(QStringLiteral("kind"), QStringLiteral("moveToVault"))
            .set(QStringLiteral("phase"), toString(VaultOperationPhase::prepared))
            .set(QStringLiteral("vault_item_id"), SqlValue(vaultItemId))
            .set(QStringLiteral("detail_json"), detailJson);
        VaultSql::insertVaultOperation(s, operation);
    };
    co_await m_database->run(std::move(insert));
    co_return id;
}

// Passes the phase on as given without reading the earlier one, so the order of the phases is the
// caller's to keep.
QCoro::Task<> VaultRepository::advanceOperation(QString operationId, VaultOperationPhase phase) {
    auto advance = [operationId, phase](DatabaseSession& s) { VaultSql::updateVaultOperationPhase(s, operationId, toString(phase)); };
    co_await m_database->run(std::move(advance));
}

QCoro::Task<> VaultRepository::updateItemStatus(QString vaultItemId, VaultItemStatus status) {
    auto update = [vaultItemId, status](DatabaseSession& s) { VaultSql::updateVaultItemStatus(s, vaultItemId, toString(status)); };
    co_await m_database->run(std::move(update));
}

QCoro::Task<std::vector<TableRow>> VaultRepository::pendingOperationRows() {
    auto read = [](DatabaseSession& s) { return VaultSql::getPendingVaultOperations(s); };
    co_return co_await m_database->run(std::move(read));
}

QCoro::Task<> VaultRepository::createItem(VaultItemEntity item, std::shared_ptr<const SecretBytes> masterKey, VaultMetadata metadata,
                                          QString operationId, QString reservationId) {
    if (!masterKey)
        throw std::invalid_argument("committing an item needs the vault key");
    // Encrypting comes before the transaction, so a failure here leaves the database untouched and
    // the write lock is not held meanwhile.
    const QByteArray blob = SoftwareVaultCryptoService::encryptMetadata(
        *masterKey, QByteArray::fromStdString(metadata.toJson().dump()));
    // Gives up this coroutine's share of the key before the first wait, since its frame lives on
    // until the database has answered.
    masterKey.reset();
    auto commit = [=](DatabaseSession& s) {
        const QString mismatch = QStringLiteral("vault_commit_ownership_mismatch");
        // The lock comes before the two reads, so that no other writer can change the reservation
        // or the operation between the check and the writes.
        VaultCapacitySql::acquireVaultCapacityWriteLock(s);
        const auto reservation = VaultCapacitySql::getVaultCapacityReservationById(s, reservationId);
        const auto operation = VaultSql::getVaultOperationById(s, operationId);
        // Both rows have to name this item, and each has to stand in the one phase that precedes a
        // commit. A second commit with the same ids fails here, because the first deleted the
        // reservation and moved the operation on from objectsVerified. A missing row gives the
        // same code as a row of another move.
        if (!reservation || reservation->optInteger(QStringLiteral("download_id")) != item.downloadId ||
            reservation->text(QStringLiteral("vault_item_id")) != item.id ||
            reservation->text(QStringLiteral("phase")) != toString(VaultReservationPhase::committing) || !operation ||
            operation->optText(QStringLiteral("vault_item_id")) != item.id ||
            operation->text(QStringLiteral("phase")) != toString(VaultOperationPhase::objectsVerified) ||
            operation->boolean(QStringLiteral("commit_started")))
            throw VaultStateError(mismatch);
        VaultSql::updateVaultOperationPhase(s, operationId, toString(VaultOperationPhase::commitStarted), true);
        Companion row(AppSchema::table(QStringLiteral("vault_items")));
        row.set(QStringLiteral("id"), item.id)
            .set(QStringLiteral("download_id"), item.downloadId)
            .set(QStringLiteral("total_size_bytes"), item.totalSizeBytes)
            .set(QStringLiteral("object_count"), qint64(item.objectCount))
            .set(QStringLiteral("status"), toString(item.status))
            .set(QStringLiteral("encrypted_metadata"), blob);
        VaultSql::insertVaultItem(s, row);
        // The object_count above comes from the item and these rows from the metadata, so the
        // caller has to pass the two in agreement.
        for (const auto& entry : metadata.objects) {
            Companion object(AppSchema::table(QStringLiteral("vault_objects")));
            object.set(QStringLiteral("id"), entry.objectId)
                .set(QStringLiteral("vault_item_id"), item.id)
                .set(QStringLiteral("role"), toString(entry.role));
            VaultSql::insertVaultObject(s, object);
        }
        VaultSql::stripDownloadRowForVault(s, item.downloadId, item.id);
        // A count other than one throws, which takes back the item, its objects and the stripped
        // download row as well.
        if (VaultCapacitySql::deleteVaultCapacityReservation(s, reservationId) != 1)
            throw VaultStateError(QStringLiteral("vault_commit_reservation_missing"));
    };
    // The plain files go once this returns, so the commit must outlast a
    // power cut, which the log's everyday NORMAL sync does not promise.
    auto full = [](DatabaseSession& s) { s.connection().execute(QStringLiteral("PRAGMA synchronous = FULL")); };
    // SQLite does not let synchronous change inside a transaction, so it is switched before the
    // transaction opens and back after it ends.
    co_await m_database->run(std::move(full));
    // The failure is held rather than thrown, so that the connection gets its NORMAL setting back
    // on either outcome before the error goes on.
    const Caught<void> committed = co_await caught(m_database->transaction(std::move(commit)));
    auto normal = [](DatabaseSession& s) { s.connection().execute(QStringLiteral("PRAGMA synchronous = NORMAL")); };
    co_await m_database->run(std::move(normal));
    if (committed.isFailure())
        std::rethrow_exception(committed.exceptionOrNull());
}

} // namespace korvel::vault
