#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class DownloadVaultPort;
class VaultRoutingGate;

// Whether a retry may run with the vault's reservation; a refusal the user
// should read carries its code.
struct VaultRetryReservation {
    bool allowed = false;
    std::optional<QString> refusal;
};

// A row that does not go to the vault needs no reservation; only a user's
// retry takes back a released one. `gate` answers for `vault`.
QCoro::Task<VaultRetryReservation> reserveVaultForRetry(std::shared_ptr<DownloadVaultPort> vault,
                                                        const VaultRoutingGate& gate, DownloadEntity row, bool manual);

} // namespace korvel
