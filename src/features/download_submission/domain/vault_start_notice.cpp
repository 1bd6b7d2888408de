/*
 * Turns a failed vault folder reservation into a toast: a warning while the vault is locked, an
 * error carrying the code when it refuses.
 */
#include "features/download_submission/domain/vault_start_notice.h"

namespace korvel {

std::optional<StartNotice> vaultStartNotice(const VaultOutputReservation& reservation) {
    switch (reservation.kind) {
    case VaultOutputReservation::Kind::locked:
        return StartNotice{ToastKind::warning, QStringLiteral("vault.downloadNeedsUnlock"), {}};
    case VaultOutputReservation::Kind::refused:
        return StartNotice{ToastKind::error, QStringLiteral("vault.actionFailed"),
                           {{QStringLiteral("code"), reservation.code}}};
    // Nothing to tell: the folders were obtained or the start was abandoned.
    case VaultOutputReservation::Kind::reserved:
    case VaultOutputReservation::Kind::givenUp:
        break;
    }
    return std::nullopt;
}

} // namespace korvel
