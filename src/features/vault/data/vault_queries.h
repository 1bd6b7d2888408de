#pragma once

#include "core/database/database_session.h"

// The statements over the vault's items, objects and operations, and over
// what vaulting does to a download's row. The capacity reservations' own are
// in VaultCapacitySql.
namespace korvel::VaultSql {

void insertVaultItem(DatabaseSession& session, const Companion& item);
std::optional<TableRow> getVaultItemById(DatabaseSession& session, const QString& id);
void updateVaultItemStatus(DatabaseSession& session, const QString& id, const QString& status);
void insertVaultObject(DatabaseSession& session, const Companion& object);
void insertVaultOperation(DatabaseSession& session, const Companion& operation);
std::optional<TableRow> getVaultOperationById(DatabaseSession& session, const QString& id);
void updateVaultOperationPhase(DatabaseSession& session, const QString& id, const QString& phase, std::optional<bool> commitStarted = {});
std::vector<TableRow> getPendingVaultOperations(DatabaseSession& session);
void stripDownloadRowForVault(DatabaseSession& session, qint64 downloadId, const QString& vaultItemId);
// The rows a reset may touch: vaulted ones, those bound to a direct
// reservation, and those whose folder may lie in the inbox; never the
// rest of the table.
std::vector<TableRow> getDownloadsForVaultReset(DatabaseSession& session);
// One row of them as it stands now, for a reset that finds it changed.
std::optional<TableRow> getDownloadForVaultReset(DatabaseSession& session, qint64 downloadId);
// The rows outside the vault whose folder may lie in its inbox: a superset the
// caller checks path by path, so a start never reads the whole table.
std::vector<TableRow> getUnvaultedInboxCandidates(DatabaseSession& session);
void resetVaultState(DatabaseSession& session, const QList<qint64>& downloadIds);

} // namespace korvel::VaultSql
