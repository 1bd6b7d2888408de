// The vault side of the downloads notifier: downloads saved into the vault's
// inbox start only while the vault is unlocked, move into it when they
// complete, and give their reservation back when they stop for good.
#include "features/downloads/presentation/downloads_notifier.h"

#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/download_runtime/data/download_store/download_store_collaborators.h"
#include "features/downloads/presentation/download_vault_port.h"

#include <QDir>
#include <QPointer>

namespace korvel {

namespace {

QString idText(qint64 id) {
    return QString::number(id);
}

} // namespace

// The null test comes first, so a true answer also tells callers that m_deps.vault can be used.
// The path test is only a first sieve: vaultAllowsDispatch still asks the vault itself whether the
// path is in its inbox.
bool DownloadsNotifier::goesToVault(const DownloadEntity& row) const {
    return m_deps.vault && looksLikeVaultInboxPath(row.savePath);
}

void DownloadsNotifier::attachVault() {
    if (!m_deps.vault)
        return;
    m_vaultConnection = connect(m_deps.vault.get(), &DownloadVaultPort::unlockSignalChanged, this,
                                &DownloadsNotifier::onVaultUnlockSignal);
}

// Acts once per distinct value: for 4, 4, 5 the second 4 is dropped and the 5 starts another pass.
// The value isn't read as locked or unlocked here; vaultAllowsDispatch asks the vault for that.
void DownloadsNotifier::onVaultUnlockSignal(int value) {
    if (m_disposed || m_lastVaultUnlockSignal == value)
        return;
    m_lastVaultUnlockSignal = value;
    runQueuePass();
    detach(checkAndStartScheduledDownloads(), this);
}

// Needs a vault to be present, since the pointer is used without a test. A locked vault is left
// untouched.
void DownloadsNotifier::keepVaultAwake() {
    if (m_deps.vault->isUnlocked())
        m_deps.vault->touch();
}

// Answers whether a row may start now; false leaves the row to a later attempt. The row is taken
// by value so that the coroutine frame holds its own copy across the suspension.
QCoro::Task<bool> DownloadsNotifier::vaultAllowsDispatch(DownloadEntity row, bool daemonOwned) {
    if (!goesToVault(row))
        co_return true;
    const Lifetime life(this);
    const std::shared_ptr<DownloadVaultPort> vault = m_deps.vault;
    const Caught<bool> inInbox = co_await caught(vault->isInboxPath(row.savePath));
    if (!life)
        co_return false;
    // An unanswered ownership question counts as a refusal, because letting the row run could
    // start a vault download while the vault is locked.
    if (inInbox.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Vault dispatch gate could not resolve inbox ownership: ") +
                                     LogError(inInbox.exceptionOrNull()).text());
        co_return false;
    }
    // The path only looked like an inbox path, so the row runs as an ordinary download.
    if (!inInbox.dataOrThrow())
        co_return true;
    if (daemonOwned) {
        logLine(LogLevel::warning,
                QStringLiteral("Vault download ") + idText(row.id) + QStringLiteral(" cannot run while daemon-owned."));
        co_return false;
    }
    // Asked after the suspension, so a vault that locked during the inbox lookup counts as locked.
    if (vault->isUnlocked()) {
        vault->touch();
        co_return true;
    }
    logLine(LogLevel::warning, QStringLiteral("Vault download ") + idText(row.id) +
                                   QStringLiteral(" remains queued until Vault is unlocked."));
    co_return false;
}

// Decides whether a stopped vault row may be tried again, taking its reservation back if it was
// given up. Only a manual retry may do that: an automatic retry of a released row ends with
// vault_reservation_not_retryable.
QCoro::Task<bool> DownloadsNotifier::reacquireVaultForRetry(DownloadEntity row, bool manual) {
    if (!goesToVault(row))
        co_return true;
    QPointer<DownloadsNotifier> self(this);
    const std::shared_ptr<DownloadVaultPort> vault = m_deps.vault;
    const std::optional<DownloadVaultPort::ReservationPhase> phase = co_await vault->directDownloadReservation(row.id);
    if (!self || m_disposed)
        co_return false;
    // With no reservation on record, or one still held, there is nothing to win back and the retry
    // goes ahead.
    if (!phase || *phase == DownloadVaultPort::ReservationPhase::reserved)
        co_return true;
    // Publishes through this, so each use has to follow a check of self and m_disposed made after
    // the latest co_await.
    const auto refuse = [this](const QString& code) {
        publish(DownloadsState::Change::showing(UserText{code, code, {}}));
        return false;
    };
    if (*phase != DownloadVaultPort::ReservationPhase::released || !manual)
        co_return refuse(QStringLiteral("vault_reservation_not_retryable"));
    const DownloadVaultPort::Reacquisition reacquired = co_await vault->reacquireDirectDownload(row.id);
    if (!self || m_disposed)
        co_return false;
    switch (reacquired.outcome) {
    case DownloadVaultPort::ReacquireOutcome::granted:
        co_return true;
    case DownloadVaultPort::ReacquireOutcome::storageUnavailable:
        co_return refuse(QStringLiteral("vault_capacity_storage_unavailable"));
    case DownloadVaultPort::ReacquireOutcome::ownershipConflict:
        co_return refuse(reacquired.code);
    case DownloadVaultPort::ReacquireOutcome::capacityExceeded:
    case DownloadVaultPort::ReacquireOutcome::refused:
        // Both outcomes end in false without publishing a message from here.
        break;
    }
    co_return false;
}

// Works on copies of the vault pointer and the log, and touches no member after the first
// suspension, so the move can finish even if the notifier is destroyed meanwhile. Exceptions are
// caught and logged, not passed to the awaiting code.
QCoro::Task<> DownloadsNotifier::ingestCompletedVaultDownload(DownloadEntity row) {
    const std::shared_ptr<DownloadVaultPort> vault = m_deps.vault;
    const RuntimeLog log = m_deps.log;
    const auto write = [log](LogLevel level, const QString& line) {
        if (log)
            log(level, line);
    };
    // Made before the first suspension, at the frame's top level: GCC 12
    // released a weak pointer declared inside the block below twice across
    // the co_await, freeing the vault under the notifier.
    const std::weak_ptr<DownloadVaultPort> touched = vault;
    // Handed to the move so that it can touch the vault as it works. Holding the vault weakly
    // means that a kept copy of this callback doesn't prolong the vault's life.
    const std::function<void()> touchVault = [touched] {
        if (const auto alive = touched.lock())
            alive->touch();
    };
    std::exception_ptr failure;
    try {
        const bool inInbox = co_await vault->isInboxPath(row.savePath);
        // A locked vault takes the inbox in after its next unlock.
        if (inInbox && vault->isUnlocked()) {
            const DownloadVaultPort::Move move = co_await vault->moveToVault(row.id, touchVault);
            switch (move.outcome) {
            case DownloadVaultPort::MoveOutcome::moved:
                // The per-download inbox folder goes when nothing is left in it.
                QDir().rmdir(row.savePath);
                break;
            case DownloadVaultPort::MoveOutcome::blocked:
                write(LogLevel::warning, QStringLiteral("Vault inbox ingestion blocked: ") +
                                             move.blockingReasons.join(QLatin1Char(',')));
                break;
            case DownloadVaultPort::MoveOutcome::failed:
                write(LogLevel::warning, QStringLiteral("Vault inbox ingestion failed: ") + move.failureCode);
                break;
            case DownloadVaultPort::MoveOutcome::capacityExceeded:
                write(LogLevel::warning, QStringLiteral("Vault inbox ingestion lost its capacity permit"));
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        write(LogLevel::error, QStringLiteral("Vault inbox ingestion failed: ") + LogError(failure).text());
}

// Gives back the reservation of a download that won't run again. A false answer and an exception
// are treated alike: both end in the one warning below, and the caller sees neither.
QCoro::Task<> DownloadsNotifier::releaseFinalFailedVaultDownload(qint64 id) {
    const std::shared_ptr<DownloadVaultPort> vault = m_deps.vault;
    const RuntimeLog log = m_deps.log;
    bool released = false;
    try {
        released = co_await vault->releaseAfterFinalStop(id);
    } catch (...) {
        released = false;
    }
    if (!released && log)
        log(LogLevel::warning, QStringLiteral("Vault download cleanup requires attention"));
}

} // namespace korvel
