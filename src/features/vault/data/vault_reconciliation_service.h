#pragma once

#include "features/vault/data/vault_store_names.h"

#include <QCoroTask>
#include <QString>
#include <memory>

namespace korvel::vault {

// Brings the vault's journals and folders back into agreement once per start,
// before anything can be unlocked: the tmp folder is emptied, inbox downloads
// made without a reservation are adopted, every unfinished operation is
// finished or rolled back, and reservations with no work behind them are
// settled. Throws VaultStateError "legacy_vault_inbox_unadoptable" or
// "legacy_vault_adoption_failed" for an inbox download it cannot adopt.
class VaultReconciliationService final : public std::enable_shared_from_this<VaultReconciliationService> {
public:
    VaultReconciliationService(std::shared_ptr<AppDatabase> database, std::shared_ptr<VaultRepository> repository,
                               std::shared_ptr<VaultCapacityRepository> capacity,
                               std::shared_ptr<const VaultPathResolver> paths, QString workspaceRoot);

    QCoro::Task<> runStartupReconciliation();

private:
    QCoro::Task<> adoptLegacyInboxDownloads();
    QCoro::Task<> reconcileOperation(TableRow operation);
    QCoro::Task<> releasePreCommitReservation(std::optional<QString> vaultItemId);
    QCoro::Task<> settleReservations();
    // Deletes every object file an operation may have left; false when one stays or the detail is unreadable.
    bool discardObjectsOf(const TableRow& operation) const;

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<VaultRepository> m_repository;
    std::shared_ptr<VaultCapacityRepository> m_capacity;
    std::shared_ptr<const VaultPathResolver> m_paths;
    QString m_workspaceRoot;
};

} // namespace korvel::vault
