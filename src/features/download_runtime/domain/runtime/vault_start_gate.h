#pragma once

#include "features/download_runtime/domain/runtime/dispatch_gate.h"

namespace korvel {

// The vault's part of whether a row may start: a row saved into the vault's
// inbox waits while the vault is locked, and never starts while the daemon
// owns it.
class VaultStartGate : public DispatchGate {
public:
    virtual bool goesToVault(const DownloadEntity& row) const = 0;
    virtual QCoro::Task<bool> allowsDispatch(DownloadEntity row, bool daemonOwned) = 0;
    using DispatchGate::allowsDispatch;
};

} // namespace korvel
