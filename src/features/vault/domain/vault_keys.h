#pragma once

#include "features/vault/domain/secret_bytes.h"
#include "features/vault/domain/vault_setup.h"

#include <QCoroTask>
#include <memory>

namespace korvel::vault {

// The master key as the vault's screens see it: set up once, unlocked with
// the user's secret, wiped on lock.
class VaultKeys {
public:
    virtual ~VaultKeys() = default;

    virtual bool isConfigured() const = 0;
    virtual QCoro::Task<bool> isPinModeAvailable() = 0;
    // Throws VaultSetupException; leaves the key unlocked.
    virtual QCoro::Task<VaultSetupResult> setup(VaultUnlockMode mode, SecretBytes secret) = 0;
    // Throws VaultAuthException, VaultThrottledException or the reader's errors.
    virtual QCoro::Task<std::shared_ptr<const SecretBytes>> unlock(SecretBytes secret) = 0;
    // Frees the key (every holder of the unlocked state sees it empty) and forgets it.
    virtual void lock() = 0;
    // The unlocked key; none while locked.
    virtual std::shared_ptr<const SecretBytes> masterKey() const = 0;
};

} // namespace korvel::vault
