#pragma once

#include "core/providers/async_value.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

namespace korvel::vault {

class VaultPathResolver;
class VaultReconciliationService;
class VaultResetCoordinator;

// The vault's one job per start, before it can be unlocked: a
// reset that a crash or a failure left pending is run again, otherwise the
// journals are reconciled with the folders.
class VaultStartupMaintenance final {
public:
    VaultStartupMaintenance(std::shared_ptr<const VaultPathResolver> paths,
                            std::shared_ptr<VaultReconciliationService> reconciliation,
                            std::shared_ptr<VaultResetCoordinator> reset);

    // Starts the work on the first call; every caller waits for that one run
    // and sees its error.
    QCoro::Task<> completion();

    // The code the start-up log gives for a failed run: the code the vault
    // raised when it is a bare snake-case code (a reset step's, a state
    // error's), which holds no path or text; otherwise the scrubbed code.
    static QString failureCode(const std::exception_ptr& error);

private:
    static QCoro::Task<bool> run(std::shared_ptr<const VaultPathResolver> paths,
                                 std::shared_ptr<VaultReconciliationService> reconciliation,
                                 std::shared_ptr<VaultResetCoordinator> reset);

    std::shared_ptr<const VaultPathResolver> m_paths;
    std::shared_ptr<VaultReconciliationService> m_reconciliation;
    std::shared_ptr<VaultResetCoordinator> m_reset;
    std::optional<AsyncValue<bool>> m_run;
};

} // namespace korvel::vault
