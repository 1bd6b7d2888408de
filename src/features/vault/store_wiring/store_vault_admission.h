/*
 * Puts an object of the vault's admission class behind an interface of the download store's own,
 * so the store's code can call it without including the vault's class.
 */
#pragma once

#include "features/download_runtime/data/download_store/download_store_collaborators.h"

#include <memory>

namespace korvel {

namespace vault {
// Shares its name with the base class below but is another type: the vault:: prefix decides which
// is meant.
class VaultDirectDownloadAdmission;
}

// The store's interface over the vault's admission.
class StoreVaultAdmission final : public VaultDirectDownloadAdmission {
public:
    explicit StoreVaultAdmission(std::shared_ptr<vault::VaultDirectDownloadAdmission> rules);
    QCoro::Task<> validate(std::optional<QString> reservationId, QString savePath) override;
    QCoro::Task<> validateBound(qint64 downloadId, QString savePath) override;
    QCoro::Task<bool> hasDirectBinding(qint64 downloadId) override;

private:
    std::shared_ptr<vault::VaultDirectDownloadAdmission> m_rules;
};

} // namespace korvel
