/*
 * Settles whether a row may start by asking two questions in turn. goesToVault looks at the row's
 * save path alone, and a row that passes it goes on to vaultAllows, which has the vault confirm
 * the path before the daemon and lock checks. Doubt ends in a refusal, never in an exception for a
 * failed inbox lookup.
 */
#include "features/download_runtime/data/download_store/vault_routing_gate.h"

#include "core/errors/result.h"
#include "features/download_runtime/data/download_store/download_store_collaborators.h"
#include "features/download_runtime/domain/runtime/download_vault_port.h"

namespace korvel {

namespace {

// Works on its own copies of the vault and the log, so the gate may go
// while a check waits on the vault.
QCoro::Task<bool> vaultAllows(std::shared_ptr<DownloadVaultPort> vault, RuntimeLog log, DownloadEntity row,
                              bool daemonOwned) {
    const auto write = [&log](LogLevel level, const QString& line) {
        if (log)
            log(level, line);
    };
    const Caught<bool> inInbox = co_await caught(vault->isInboxPath(row.savePath));
    if (inInbox.isFailure()) {
        write(LogLevel::error, QStringLiteral("Vault dispatch gate could not resolve inbox ownership: ") +
                                   LogError(inInbox.exceptionOrNull()).text());
        co_return false;
    }
    // The path merely resembled the inbox, so this is an ordinary download and may run even while
    // daemon-owned.
    if (!inInbox.dataOrThrow())
        co_return true;
    const QString id = QString::number(row.id);
    // Tested before the lock, so an unlocked vault doesn't let a daemon-owned row through.
    if (daemonOwned) {
        write(LogLevel::warning,
              QStringLiteral("Vault download ") + id + QStringLiteral(" cannot run while daemon-owned."));
        co_return false;
    }
    if (vault->isUnlocked()) {
        vault->touch();
        co_return true;
    }
    write(LogLevel::warning, QStringLiteral("Vault download ") + id +
                                 QStringLiteral(" remains queued until Vault is unlocked."));
    co_return false;
}

} // namespace

VaultRoutingGate::VaultRoutingGate(std::shared_ptr<DownloadVaultPort> vault, RuntimeLog log)
    : m_vault(std::move(vault))
    , m_log(std::move(log)) {}

// A missing vault answers false here, which also keeps allowsDispatch from handing a null vault to
// vaultAllows.
bool VaultRoutingGate::goesToVault(const DownloadEntity& row) const {
    return m_vault && looksLikeVaultInboxPath(row.savePath);
}

QCoro::Task<bool> VaultRoutingGate::allowsDispatch(DownloadEntity row) {
    return allowsDispatch(std::move(row), false);
}

QCoro::Task<bool> VaultRoutingGate::allowsDispatch(DownloadEntity row, bool daemonOwned) {
    if (!goesToVault(row)) {
        co_return true;
    }
    co_return co_await vaultAllows(m_vault, m_log, std::move(row), daemonOwned);
}

} // namespace korvel
