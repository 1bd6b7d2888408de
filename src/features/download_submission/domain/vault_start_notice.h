#pragma once

#include "features/download_submission/domain/start_notices.h"
#include "features/vault/domain/vault_download_outputs.h"

#include <optional>

namespace korvel {

struct StartNotice {
    ToastKind kind;
    QString key;
    StartNotices::Arguments arguments;
};

// What a start into the vault that got no folders tells the person: unlock
// first, or the vault's refusal with its code. None for a start given up.
std::optional<StartNotice> vaultStartNotice(const VaultOutputReservation& reservation);

} // namespace korvel
