/*
 * Names an unlock mode: "pin" for pin, "passphrase" for any other value.
 */
#include "features/vault/domain/vault_setup.h"

namespace korvel::vault {

QString toString(VaultUnlockMode mode) {
    return mode == VaultUnlockMode::pin ? QStringLiteral("pin") : QStringLiteral("passphrase");
}

} // namespace korvel::vault
