#include "features/vault/data/vault_startup_maintenance.h"

#include "features/vault/data/vault_path_resolver.h"
#include "features/vault/data/vault_reconciliation_service.h"
#include "features/vault/data/vault_reset_coordinator.h"

namespace korvel::vault {

VaultStartupMaintenance::VaultStartupMaintenance(std::shared_ptr<const VaultPathResolver> paths,
                                                 std::shared_ptr<VaultReconciliationService> reconciliation,
                                                 std::shared_ptr<VaultResetCoordinator> reset)
    : m_paths(std::move(paths))
    , m_reconciliation(std::move(reconciliation))
    , m_reset(std::move(reset)) {}

QCoro::Task<> VaultStartupMaintenance::completion() {
    if (!m_run)
        m_run.emplace(run(m_paths, m_reconciliation, m_reset));
    auto waiting = m_run->future();
    co_await std::move(waiting);
}

QCoro::Task<bool> VaultStartupMaintenance::run(std::shared_ptr<const VaultPathResolver> paths,
                                               std::shared_ptr<VaultReconciliationService> reconciliation,
                                               std::shared_ptr<VaultResetCoordinator> reset) {
    co_await paths->ensureLayout();
    const bool resetPending = co_await paths->isResetPending();
    if (resetPending)
        co_await reset->reset();
    else
        co_await reconciliation->runStartupReconciliation();
    co_return true;
}

} // namespace korvel::vault
