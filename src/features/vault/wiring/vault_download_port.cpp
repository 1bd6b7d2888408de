/*
 * Answers the downloads' questions about the vault by handing each to the notifier, path resolver,
 * move service, cleanup service or capacity repository, and translates their results into the
 * port's own types, so callers need none of the vault's. A coroutine that waits on a service first
 * copies its shared pointer into a local and reads no member after the wait, so the service lives
 * until the answer is back.
 */
#include "features/vault/wiring/vault_download_port.h"

#include "features/media_types/domain/vault_download_paths.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/data/vault_crypto_service.h"
#include "features/vault/data/vault_direct_downloads.h"
#include "features/vault/data/vault_move_service.h"
#include "features/vault/data/vault_path_resolver.h"
#include "features/vault/presentation/vault_notifier.h"

namespace korvel::vault {

VaultDownloadPort::VaultDownloadPort(Services services)
    : m_services(std::move(services)) {
    m_unlocks = connect(m_services.notifier.get(), &VaultNotifier::unlockSignalChanged, this,
                        &DownloadVaultPort::unlockSignalChanged);
}

VaultDownloadPort::~VaultDownloadPort() {
    // Cuts the connection before m_services is released; QObject's own destructor would cut it
    // only after the members are gone.
    disconnect(m_unlocks);
}

QCoro::Task<bool> VaultDownloadPort::isInboxPath(QString savePath) {
    co_return VaultDownloadDestination::isInboxPath(savePath, m_services.paths->inboxDir());
}

bool VaultDownloadPort::isUnlocked() const {
    return m_services.notifier->isUnlocked();
}

void VaultDownloadPort::touch() {
    m_services.notifier->touch();
}

QCoro::Task<DownloadVaultPort::Move> VaultDownloadPort::moveToVault(qint64 downloadId, std::function<void()> onProgress) {
    const std::shared_ptr<const SecretBytes> key = m_services.notifier->state().masterKey;
    Move move;
    // A locked vault is answered with vault_locked, and no move is started.
    if (!key || !isUnlocked()) {
        move.outcome = MoveOutcome::failed;
        move.failureCode = QStringLiteral("vault_locked");
        co_return move;
    }
    const auto moves = m_services.moves;
    // The two numbers the move service reports are dropped, and an empty onProgress is allowed.
    auto progress = [onProgress](int, int) {
        if (onProgress)
            onProgress();
    };
    // A key of its own: a lock during the move frees the unlocked state's key, not this one.
    auto moving = moves->moveToVault(downloadId, std::make_shared<const SecretBytes>(key->clone()), progress);
    const VaultMoveOutcome outcome = co_await std::move(moving);
    switch (outcome.kind) {
    case VaultMoveOutcome::Kind::success:
        move.outcome = MoveOutcome::moved;
        break;
    case VaultMoveOutcome::Kind::blocked:
        move.outcome = MoveOutcome::blocked;
        // The reasons cross the port as text, in the order the service gave them; only a blocked
        // move fills this list.
        for (const VaultBlockerReason reason : outcome.blockers)
            move.blockingReasons.append(toString(reason));
        break;
    case VaultMoveOutcome::Kind::failed:
        move.outcome = MoveOutcome::failed;
        move.failureCode = outcome.code;
        break;
    }
    co_return move;
}

QCoro::Task<bool> VaultDownloadPort::releaseAfterFinalStop(qint64 downloadId) {
    const auto cleanup = m_services.cleanup;
    co_return co_await cleanup->releaseAfterFinalStop(downloadId);
}

QCoro::Task<std::optional<DownloadVaultPort::ReservationPhase>>
VaultDownloadPort::directDownloadReservation(qint64 downloadId) {
    const auto capacity = m_services.capacity;
    const std::optional<VaultCapacityToken> token = co_await capacity->tokenForDownload(downloadId);
    // A token of another kind counts as no reservation, just like a missing token.
    if (!token || token->kind != VaultReservationKind::directDownload)
        co_return std::nullopt;
    if (token->phase == VaultReservationPhase::reserved)
        co_return ReservationPhase::reserved;
    if (token->phase == VaultReservationPhase::released)
        co_return ReservationPhase::released;
    // Every phase besides reserved and released is folded into other, so the caller cannot tell
    // those apart.
    co_return ReservationPhase::other;
}

QCoro::Task<DownloadVaultPort::Reacquisition> VaultDownloadPort::reacquireDirectDownload(qint64 downloadId) {
    const auto capacity = m_services.capacity;
    const VaultCapacityResult result = co_await capacity->reacquireDirectDownload(downloadId);
    Reacquisition answer;
    switch (result.outcome) {
    case VaultCapacityResult::Outcome::granted:
        answer.outcome = ReacquireOutcome::granted;
        break;
    case VaultCapacityResult::Outcome::storageUnavailable:
        answer.outcome = ReacquireOutcome::storageUnavailable;
        break;
    case VaultCapacityResult::Outcome::ownershipConflict:
        answer.outcome = ReacquireOutcome::ownershipConflict;
        // The repository's code is passed on for a conflict alone; the other two outcomes speak
        // for themselves.
        answer.code = result.code;
        break;
    }
    co_return answer;
}

} // namespace korvel::vault
