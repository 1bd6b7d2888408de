#include "features/download_runtime/data/download_store/download_vault_reservations.h"

namespace korvel {

const Provider<DownloadVaultReservations>
    downloadVaultReservationsProvider(QStringLiteral("downloadVaultReservationsProvider"), [](ProviderRef&) {
        return DownloadVaultReservations{};
    });

} // namespace korvel
