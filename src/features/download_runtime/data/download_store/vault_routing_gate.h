#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_runtime/domain/runtime/vault_start_gate.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class DownloadVaultPort;

// Whether a row may start as far as the vault is concerned: a download saved
// into the vault's inbox starts only while the vault is unlocked, and never
// while the daemon owns it. Owned by the container, so the queue below the
// screens and the downloads list ask the same gate. Without a vault every
// row may start.
class VaultRoutingGate final : public VaultStartGate {
public:
    VaultRoutingGate(std::shared_ptr<DownloadVaultPort> vault, RuntimeLog log);

    bool goesToVault(const DownloadEntity& row) const override;
    QCoro::Task<bool> allowsDispatch(DownloadEntity row, bool daemonOwned) override;
    QCoro::Task<bool> allowsDispatch(DownloadEntity row) override;

private:
    std::shared_ptr<DownloadVaultPort> m_vault;
    RuntimeLog m_log;
};

} // namespace korvel
