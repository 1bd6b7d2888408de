#pragma once

#include "core/providers/provider.h"

#include <QString>

namespace korvel {

class DatabaseSession;

// The vault's capacity reservations as the downloads' writes see them, asked
// on the database worker inside the write's transaction.
class DownloadVaultReservations {
public:
    virtual ~DownloadVaultReservations() = default;
    // Holds the vault's capacity lock; throws unless the reservation is free
    // for a direct download.
    virtual void claim(DatabaseSession& session, const QString& reservationId) = 0;
    // Files the new row under the reservation; false when it did not.
    virtual bool bind(DatabaseSession& session, const QString& reservationId, qint64 downloadId) = 0;
    // Runs in the transaction that writes a row's recurrence rule, before the
    // row: holds the capacity lock, and a cleared rule gives back what the
    // recurrence policy blocked.
    virtual void recurrenceRuleChanged(DatabaseSession& session, qint64 downloadId, bool ruleCleared) = 0;
};
extern const Provider<DownloadVaultReservations> downloadVaultReservationsProvider;

// Whether a vault capacity reservation holds a download's row, asked on the
// database worker.
class VaultReservationCheck {
public:
    virtual ~VaultReservationCheck() = default;
    virtual bool holds(DatabaseSession& session, qint64 downloadId) = 0;
};
extern const Provider<VaultReservationCheck> vaultReservationCheckProvider;

// Both, over the vault capacity tables in the write's own session.
class SqlVaultReservations final : public DownloadVaultReservations, public VaultReservationCheck {
public:
    void claim(DatabaseSession& session, const QString& reservationId) override;
    bool bind(DatabaseSession& session, const QString& reservationId, qint64 downloadId) override;
    void recurrenceRuleChanged(DatabaseSession& session, qint64 downloadId, bool ruleCleared) override;
    bool holds(DatabaseSession& session, qint64 downloadId) override;
};

} // namespace korvel
