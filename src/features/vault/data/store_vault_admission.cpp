/*
 * Passes each admission question on to the vault's rules and awaits the answer, so whatever the
 * rules throw reaches the caller.
 */
#include "features/vault/data/store_vault_admission.h"

#include "features/vault/data/vault_direct_downloads.h"

namespace korvel::vault {

StoreVaultAdmission::StoreVaultAdmission(std::shared_ptr<vault::VaultDirectDownloadAdmission> rules)
    : m_rules(std::move(rules)) {}

QCoro::Task<> StoreVaultAdmission::validate(std::optional<QString> reservationId, QString savePath) {
    // The local copy keeps the rules alive in the coroutine frame if this object is destroyed
    // while the call is suspended; the other two methods do the same.
    const auto rules = m_rules;
    co_await rules->validate(reservationId, savePath);
}

QCoro::Task<> StoreVaultAdmission::validateBound(qint64 downloadId, QString savePath) {
    const auto rules = m_rules;
    co_await rules->validateBound(downloadId, savePath);
}

QCoro::Task<bool> StoreVaultAdmission::hasDirectBinding(qint64 downloadId) {
    const auto rules = m_rules;
    co_return co_await rules->hasDirectBinding(downloadId);
}

} // namespace korvel::vault
