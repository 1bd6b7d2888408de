#pragma once

#include "core/database/database_session.h"

// The statements over the vault's capacity reservations and their lock. The
// vault reserves and releases; a download's writes claim, bind and check the
// reservation in their own transaction.
namespace korvel::VaultCapacitySql {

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

} // namespace korvel::VaultCapacitySql
