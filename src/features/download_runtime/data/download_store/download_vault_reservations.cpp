#include "features/download_runtime/data/download_store/download_vault_reservations.h"

#include "core/database/database_errors.h"

namespace korvel {

namespace {

// Stands in until the vault is bound: a reserved row is never written, and no
// row counts as reserved.
class UnboundVaultReservations final : public DownloadVaultReservations, public VaultReservationCheck, public InertPort {
public:
    void claim(DatabaseSession&, const QString&) override {
        throw DatabaseStateError(QStringLiteral("vault_reservation_bind_rejected"));
    }
    bool bind(DatabaseSession&, const QString&, qint64) override { return false; }
    void recurrenceRuleChanged(DatabaseSession&, qint64, bool) override {}
    bool holds(DatabaseSession&, qint64) override { return false; }
};

} // namespace

const Provider<DownloadVaultReservations>
    downloadVaultReservationsProvider(QStringLiteral("downloadVaultReservationsProvider"),
                                      [](ProviderRef&) -> std::shared_ptr<DownloadVaultReservations> {
                                          return std::make_shared<UnboundVaultReservations>();
                                      });

const Provider<VaultReservationCheck>
    vaultReservationCheckProvider(QStringLiteral("vaultReservationCheckProvider"),
                                  [](ProviderRef&) -> std::shared_ptr<VaultReservationCheck> {
                                      return std::make_shared<UnboundVaultReservations>();
                                  });

} // namespace korvel
