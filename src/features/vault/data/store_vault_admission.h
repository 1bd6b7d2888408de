#pragma once

#include "features/download_runtime/data/download_store/download_store_collaborators.h"

#include <memory>

namespace korvel::vault {

class VaultDirectDownloadAdmission;

// The download store's admission port answered by the vault's rules of
// direct downloads. Both classes share a name: inside this class the bare
// name is the port, so the rules are named with their namespace.
class StoreVaultAdmission final : public korvel::VaultDirectDownloadAdmission {
public:
    explicit StoreVaultAdmission(std::shared_ptr<vault::VaultDirectDownloadAdmission> rules);
    QCoro::Task<> validate(std::optional<QString> reservationId, QString savePath) override;
    QCoro::Task<> validateBound(qint64 downloadId, QString savePath) override;
    QCoro::Task<bool> hasDirectBinding(qint64 downloadId) override;

private:
    std::shared_ptr<vault::VaultDirectDownloadAdmission> m_rules;
};

} // namespace korvel::vault
