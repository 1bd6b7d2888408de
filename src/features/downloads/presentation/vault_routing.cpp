/*
 * Asks the gate which rows belong to the vault and may start, moves a completed row out of the
 * inbox, and has the vault release a row that failed for good. The vault's unlock signal comes in
 * through onUnlockSignal, which drops repeats and passes the rest on as unlockChanged. The two
 * coroutines copy what they need from the object before they first suspend, and a move or release
 * that throws ends as a log line, not as an exception in the caller.
 */
#include "features/downloads/presentation/vault_routing.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/domain/runtime/download_vault_port.h"
#include "features/download_runtime/domain/runtime/vault_start_gate.h"

#include <QDir>

namespace korvel {

namespace {

// Moves a completed download that landed in the vault's inbox into the
// vault, and logs why when it stays there.
QCoro::Task<> moveInboxIntoVault(std::shared_ptr<DownloadVaultPort> vault, DownloadEntity row,
                                 std::function<void()> touchVault,
                                 std::function<void(LogLevel, const QString&)> write) {
    // The lock is looked at after the path check has resumed, so the answer is the one in force
    // right before the move, not one from before the suspension.
    const bool inInbox = co_await vault->isInboxPath(row.savePath);
    // A locked vault takes the inbox in after its next unlock.
    if (!inInbox || !vault->isUnlocked())
        co_return;
    const DownloadVaultPort::Move move = co_await vault->moveToVault(row.id, touchVault);
    switch (move.outcome) {
    case DownloadVaultPort::MoveOutcome::moved:
        // The per-download inbox folder goes when nothing is left in it.
        QDir().rmdir(row.savePath);
        break;
    case DownloadVaultPort::MoveOutcome::blocked:
        write(LogLevel::warning,
              QStringLiteral("Vault inbox ingestion blocked: ") + move.blockingReasons.join(QLatin1Char(',')));
        break;
    case DownloadVaultPort::MoveOutcome::failed:
        write(LogLevel::warning, QStringLiteral("Vault inbox ingestion failed: ") + move.failureCode);
        break;
    case DownloadVaultPort::MoveOutcome::capacityExceeded:
        write(LogLevel::warning, QStringLiteral("Vault inbox ingestion lost its capacity permit"));
        break;
    }
}

} // namespace

VaultRouting::VaultRouting(std::shared_ptr<DownloadVaultPort> vault, std::shared_ptr<VaultStartGate> gate,
                           RuntimeLog log, QObject* parent)
    : QObject(parent)
    , m_vault(std::move(vault))
    , m_gate(requiredPort(std::move(gate), "VaultRouting", "vault gate"))
    , m_log(std::move(log)) {
    // Without a vault nothing is connected, so unlockChanged is never emitted.
    if (m_vault)
        connect(m_vault.get(), &DownloadVaultPort::unlockSignalChanged, this, &VaultRouting::onUnlockSignal);
}

bool VaultRouting::goesToVault(const DownloadEntity& row) const {
    return m_gate->goesToVault(row);
}

void VaultRouting::stop() {
    // Ending the scope first makes onUnlockSignal return early even if a signal still reaches it;
    // the disconnect then cuts every connection from the vault to this object.
    m_life.end();
    if (m_vault)
        disconnect(m_vault.get(), nullptr, this, nullptr);
}

void VaultRouting::onUnlockSignal(int value) {
    // The stored value starts empty, so the first signal passes even when it is 0. Signals 0, 0, 1
    // therefore emit twice.
    if (m_life.ended() || m_lastUnlockSignal == value)
        return;
    m_lastUnlockSignal = value;
    Q_EMIT unlockChanged();
}

void VaultRouting::keepAwake() {
    if (m_vault->isUnlocked())
        m_vault->touch();
}

QCoro::Task<bool> VaultRouting::allowsDispatch(DownloadEntity row, bool daemonOwned) {
    return m_gate->allowsDispatch(std::move(row), daemonOwned);
}

QCoro::Task<> VaultRouting::ingestCompleted(DownloadEntity row) {
    // These copies live in the coroutine frame, so the vault and the log stay usable if this
    // object is destroyed during the await.
    const std::shared_ptr<DownloadVaultPort> vault = m_vault;
    const RuntimeLog log = m_log;
    const auto write = [log](LogLevel level, const QString& line) {
        if (log)
            log(level, line);
    };
    // Made before the first suspension, at the frame's top level: GCC 12
    // released a weak pointer declared inside the inbox move twice across
    // the co_await, freeing the vault under its owner.
    const std::weak_ptr<DownloadVaultPort> touched = vault;
    // A call that comes after the vault is gone gets nothing from the lock and does nothing.
    const std::function<void()> touchVault = [touched] {
        if (const auto alive = touched.lock())
            alive->touch();
    };
    auto ingesting = moveInboxIntoVault(vault, row, touchVault, write);
    const Caught<void> ingested = co_await caught(std::move(ingesting));
    if (ingested.isFailure())
        write(LogLevel::error, QStringLiteral("Vault inbox ingestion failed: ") + LogError(ingested.exceptionOrNull()).text());
}

QCoro::Task<> VaultRouting::releaseFinalFailed(qint64 id) {
    const std::shared_ptr<DownloadVaultPort> vault = m_vault;
    const RuntimeLog log = m_log;
    bool released = false;
    try {
        // A throw counts the same as an answer of false: both lead to the one warning below.
        released = co_await vault->releaseAfterFinalStop(id);
    } catch (...) {
        released = false;
    }
    if (!released && log)
        log(LogLevel::warning, QStringLiteral("Vault download cleanup requires attention"));
}

} // namespace korvel
