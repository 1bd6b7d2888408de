#pragma once

#include "core/database/database_session.h"

// The statements over the vault's items, objects, operations and capacity
// reservations, and over what vaulting does to a download's row.
namespace korvel::VaultSql {

void insertVaultItem(DatabaseSession& session, const Companion& item);
std::optional<TableRow> getVaultItemById(DatabaseSession& session, const QString& id);
void updateVaultItemStatus(DatabaseSession& session, const QString& id, const QString& status);
void insertVaultObject(DatabaseSession& session, const Companion& object);
void insertVaultOperation(DatabaseSession& session, const Companion& operation);
std::optional<TableRow> getVaultOperationById(DatabaseSession& session, const QString& id);
void updateVaultOperationPhase(DatabaseSession& session, const QString& id, const QString& phase, std::optional<bool> commitStarted = {});
std::vector<TableRow> getPendingVaultOperations(DatabaseSession& session);
void insertVaultCapacityReservation(DatabaseSession& session, const Companion& reservation);
std::optional<TableRow> getVaultCapacityReservationById(DatabaseSession& session, const QString& id);
std::optional<TableRow> getVaultCapacityReservationByDownloadId(DatabaseSession& session, qint64 downloadId);
std::optional<TableRow> getVaultCapacityReservationByVaultItemId(DatabaseSession& session, const QString& vaultItemId);
std::vector<TableRow> getVaultCapacityReservations(DatabaseSession& session);
std::vector<TableRow> getVaultCapacityReservationsByCommands(DatabaseSession& session, const QStringList& commandIds);
qint64 updateVaultCapacityReservationPhase(DatabaseSession& session, const QString& id, const QString& phase,
                                           const std::optional<QString>& expectedPhase = {});
qint64 bindVaultCapacityReservation(DatabaseSession& session, const QString& id, qint64 downloadId);
qint64 deleteVaultCapacityReservation(DatabaseSession& session, const QString& id);
// Bumps the capacity lock's revision, so that every capacity decision
// within one transaction sees the others' writes in order.
void acquireVaultCapacityWriteLock(DatabaseSession& session);
// Takes the capacity lock for a change of a download's recurrence rule; a
// cleared rule gives back the reservation the recurrence policy blocked.
void recurrenceRuleChanged(DatabaseSession& session, qint64 downloadId, bool ruleCleared);
// Takes the capacity lock and throws a state error unless the reservation is
// a direct download's that no row holds yet.
void claimDirectDownloadReservation(DatabaseSession& session, const QString& reservationId);
void stripDownloadRowForVault(DatabaseSession& session, qint64 downloadId, const QString& vaultItemId);
// The rows a reset may touch: vaulted ones, those bound to a direct
// reservation, and those whose folder may lie in the inbox; never the
// rest of the table.
std::vector<TableRow> getDownloadsForVaultReset(DatabaseSession& session);
// The rows outside the vault whose folder may lie in its inbox: a superset the
// caller checks path by path, so a start never reads the whole table.
std::vector<TableRow> getUnvaultedInboxCandidates(DatabaseSession& session);
void resetVaultState(DatabaseSession& session, const QList<qint64>& downloadIds);

} // namespace korvel::VaultSql
