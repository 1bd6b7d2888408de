/*
 * Decides whether a retry may run: the routing gate is asked first, then the vault's record of the
 * row, and only a released reservation on a manual retry goes on to be taken back.
 */
#include "features/download_runtime/data/orchestration_control/vault_retry_reservation.h"

#include "features/download_runtime/data/download_store/vault_routing_gate.h"
#include "features/download_runtime/domain/runtime/download_vault_port.h"

namespace korvel {

QCoro::Task<VaultRetryReservation> reserveVaultForRetry(std::shared_ptr<DownloadVaultPort> vault,
                                                        const VaultRoutingGate& gate, DownloadEntity row, bool manual) {
    // The gate comes by reference and is read before the first wait, so the task does not touch it
    // after suspending.
    if (!gate.goesToVault(row))
        co_return VaultRetryReservation{.allowed = true};
    // A row without a recorded reservation may run just like one still reserved.
    const std::optional<DownloadVaultPort::ReservationPhase> phase = co_await vault->directDownloadReservation(row.id);
    if (!phase || *phase == DownloadVaultPort::ReservationPhase::reserved)
        co_return VaultRetryReservation{.allowed = true};
    // An automatic retry of a released row ends here, before the vault is asked to give anything
    // back.
    if (*phase != DownloadVaultPort::ReservationPhase::released || !manual)
        co_return VaultRetryReservation{.refusal = QStringLiteral("vault_reservation_not_retryable")};
    const DownloadVaultPort::Reacquisition reacquired = co_await vault->reacquireDirectDownload(row.id);
    switch (reacquired.outcome) {
    case DownloadVaultPort::ReacquireOutcome::granted:
        co_return VaultRetryReservation{.allowed = true};
    case DownloadVaultPort::ReacquireOutcome::storageUnavailable:
        co_return VaultRetryReservation{.refusal = QStringLiteral("vault_capacity_storage_unavailable")};
    case DownloadVaultPort::ReacquireOutcome::ownershipConflict:
        co_return VaultRetryReservation{.refusal = reacquired.code};
    // These two outcomes leave the switch for the plain refusal below, which carries no code for
    // the user.
    case DownloadVaultPort::ReacquireOutcome::capacityExceeded:
    case DownloadVaultPort::ReacquireOutcome::refused:
        break;
    }
    co_return VaultRetryReservation{};
}

} // namespace korvel
