#pragma once

#include "features/vault/domain/vault_inbox.h"

#include <memory>

namespace korvel {
class AppDatabase;
} // namespace korvel

namespace korvel::vault {

class VaultMoveService;
class VaultPathResolver;

// The inbox's completed downloads, read from the database and moved by the
// move service; a download's emptied inbox folder goes with it.
class VaultInboxMoves final : public VaultInbox {
public:
    VaultInboxMoves(std::shared_ptr<const VaultPathResolver> paths, std::shared_ptr<VaultMoveService> moves,
                    std::shared_ptr<AppDatabase> database);

    QCoro::Task<> sweepScratch() override;
    QCoro::Task<> moveCompletedIntoVault(std::shared_ptr<const SecretBytes> key, std::function<void()> active) override;

private:
    std::shared_ptr<const VaultPathResolver> m_paths;
    std::shared_ptr<VaultMoveService> m_moves;
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace korvel::vault
