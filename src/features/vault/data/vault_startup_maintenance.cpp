/*
 * Runs the vault's start-up work once and turns a failure into a code for the log. The first
 * caller starts the run and later ones wait on the same result, which stays in place after a
 * failure, so one object does not try twice. A run makes the folder layout ready before it asks
 * whether a reset is pending.
 */
#include "features/vault/data/vault_startup_maintenance.h"

#include "core/utils/files/file_system_exception.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/data/vault_path_resolver.h"
#include "features/vault/data/vault_reconciliation_service.h"
#include "features/vault/data/vault_reset_coordinator.h"

#include <QRegularExpression>

namespace korvel::vault {

namespace {
// The code a vault error was raised with, when it has one of its own.
std::optional<QString> raisedCode(const std::exception_ptr& error) {
    // The error must not be null, as rethrowing a null pointer is undefined; failureCode tests for
    // that first. Types not named here end in the last catch and give no code.
    try {
        std::rethrow_exception(error);
    } catch (const VaultResetException& e) {
        return e.code();
    } catch (const VaultStateError& e) {
        return e.code();
    } catch (const VaultFormatError& e) {
        return e.code();
    } catch (const FileSystemException& e) {
        // The reset's own file errors carry a code as their message and no path.
        if (e.path().isEmpty() && e.osError().code == 0)
            return e.message();
    } catch (...) {
    }
    return std::nullopt;
}
} // namespace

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

// Static and given its own pointers, so the coroutine's frame keeps the services alive. The
// returned true carries no outcome, as a failure travels as an exception.
QCoro::Task<bool> VaultStartupMaintenance::run(std::shared_ptr<const VaultPathResolver> paths,
                                               std::shared_ptr<VaultReconciliationService> reconciliation,
                                               std::shared_ptr<VaultResetCoordinator> reset) {
    co_await paths->ensureLayout();
    const bool resetPending = co_await paths->isResetPending();
    // The reset runs the reconciliation itself as one of its steps, so this branch does not ask
    // for it.
    if (resetPending)
        co_await reset->reset();
    else
        co_await reconciliation->runStartupReconciliation();
    co_return true;
}

QString VaultStartupMaintenance::failureCode(const std::exception_ptr& error) {
    // For example, "vault_reset_engine_stop_failed" matches, while "Disk full" fails on its
    // capital and its space and gets the scrubbed code.
    static const QRegularExpression bareCode(QStringLiteral("^[a-z][a-z0-9_]*$"));
    if (error)
        if (const std::optional<QString> code = raisedCode(error); code && bareCode.match(*code).hasMatch())
            return *code;
    return scrubVaultError(error).code();
}

} // namespace korvel::vault
