#pragma once

#include "features/vault/domain/secret_bytes.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel::vault {

// The vault's folders as its lock state needs them: the scratch sweep after a
// lock, and the move of the finished downloads waiting in the inbox after an
// unlock.
class VaultInbox {
public:
    virtual ~VaultInbox() = default;

    // Errors of the sweep reach the caller.
    virtual QCoro::Task<> sweepScratch() = 0;
    // Moves every completed download still in the inbox into the vault, one
    // after the other, under `key`, which it keeps until it ends; `active` is
    // called on each step of a move.
    virtual QCoro::Task<> moveCompletedIntoVault(std::shared_ptr<const SecretBytes> key,
                                                 std::function<void()> active) = 0;
};

} // namespace korvel::vault
