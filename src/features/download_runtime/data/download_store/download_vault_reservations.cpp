#include "features/download_runtime/data/download_store/download_vault_reservations.h"

#include "features/download_runtime/data/download_store/vault_capacity_queries.h"

namespace korvel {

void SqlVaultReservations::claim(DatabaseSession& session, const QString& reservationId) {
    VaultCapacitySql::claimDirectDownloadReservation(session, reservationId);
}

bool SqlVaultReservations::bind(DatabaseSession& session, const QString& reservationId, qint64 downloadId) {
    return VaultCapacitySql::bindVaultCapacityReservation(session, reservationId, downloadId) == 1;
}

void SqlVaultReservations::recurrenceRuleChanged(DatabaseSession& session, qint64 downloadId, bool ruleCleared) {
    VaultCapacitySql::recurrenceRuleChanged(session, downloadId, ruleCleared);
}

bool SqlVaultReservations::holds(DatabaseSession& session, qint64 downloadId) {
    return VaultCapacitySql::getVaultCapacityReservationByDownloadId(session, downloadId).has_value();
}

} // namespace korvel
