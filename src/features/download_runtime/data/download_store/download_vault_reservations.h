#pragma once

#include "core/database/database_session.h"
#include "core/providers/provider.h"

#include <functional>

namespace korvel {

// The vault's capacity reservations as the downloads see them, asked on the
// database worker. claim and bind run inside a reserved insert's transaction:
// claim holds the vault's capacity lock and throws unless the reservation is
// free for a direct download; bind files the new row under it and says
// whether it did. holds says whether a reservation holds a row. The process
// entry binds the vault; unbound, every reserved insert is refused and no row
// is held.
struct DownloadVaultReservations {
    std::function<void(DatabaseSession&, const QString& reservationId)> claim;
    std::function<bool(DatabaseSession&, const QString& reservationId, qint64 downloadId)> bind;
    std::function<bool(DatabaseSession&, qint64 downloadId)> holds;
};
extern const Provider<DownloadVaultReservations> downloadVaultReservationsProvider;

} // namespace korvel
