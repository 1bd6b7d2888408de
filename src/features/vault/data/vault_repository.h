#pragma once

#include "features/vault/data/vault_metadata.h"
#include "features/vault/data/vault_store_names.h"

#include <QByteArray>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <vector>

namespace korvel::vault {

// The vault item a move creates.
struct VaultItemEntity {
    QString id;
    qint64 downloadId = 0;
    qint64 totalSizeBytes = 0;
    int objectCount = 0;
    VaultItemStatus status = VaultItemStatus::active;
};

// The vault's journal of operations and its items, over the application database.
class VaultRepository final {
public:
    using UuidGenerator = std::function<QString()>;

    explicit VaultRepository(std::shared_ptr<AppDatabase> database, UuidGenerator uuid = {});

    // A new "moveToVault" operation in phase "prepared"; answers its id.
    QCoro::Task<QString> beginOperation(QString detailJson, std::optional<QString> vaultItemId);
    QCoro::Task<> advanceOperation(QString operationId, VaultOperationPhase phase);
    QCoro::Task<> updateItemStatus(QString vaultItemId, VaultItemStatus status);
    QCoro::Task<std::vector<TableRow>> pendingOperationRows();
    // The commit of a move, in one locked transaction: the reservation and the
    // operation must still be this move's, then the item and its objects are
    // inserted, the download row stripped and the reservation deleted.
    // Throws VaultStateError "vault_commit_ownership_mismatch" or
    // "vault_commit_reservation_missing" and writes nothing then.
    QCoro::Task<> createItem(VaultItemEntity item, std::shared_ptr<const SecretBytes> masterKey, VaultMetadata metadata, QString operationId,
                             QString reservationId);

private:
    std::shared_ptr<AppDatabase> m_database;
    UuidGenerator m_uuid;
};

} // namespace korvel::vault
