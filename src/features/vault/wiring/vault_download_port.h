/*
 * Declares the adapter that shows the vault to the downloads code as a DownloadVaultPort: lock
 * state and touch() go to the notifier, the rest to the services it was built with. It shares
 * ownership of them, so they live at least as long as the port.
 */
#pragma once

#include "features/download_runtime/domain/runtime/download_vault_port.h"

#include <QMetaObject>
#include <memory>

namespace korvel::vault {

// Forward declarations are enough, since Services holds only shared pointers to these types.
class VaultCapacityRepository;
class VaultDirectDownloadCleanupService;
class VaultMoveService;
class VaultNotifier;
class VaultPathResolver;

// The vault as the downloads notifier sees it.
class VaultDownloadPort final : public DownloadVaultPort {
    Q_OBJECT

public:
    struct Services {
        // Needed from the start: the constructor connects to its unlock signal.
        std::shared_ptr<VaultNotifier> notifier;
        std::shared_ptr<const VaultPathResolver> paths;
        std::shared_ptr<VaultMoveService> moves;
        std::shared_ptr<VaultDirectDownloadCleanupService> cleanup;
        std::shared_ptr<VaultCapacityRepository> capacity;
    };

    explicit VaultDownloadPort(Services services);
    ~VaultDownloadPort() override;

    QCoro::Task<bool> isInboxPath(QString savePath) override;
    bool isUnlocked() const override;
    void touch() override;
    QCoro::Task<Move> moveToVault(qint64 downloadId, std::function<void()> onProgress) override;
    QCoro::Task<bool> releaseAfterFinalStop(qint64 downloadId) override;
    QCoro::Task<std::optional<ReservationPhase>> directDownloadReservation(qint64 downloadId) override;
    QCoro::Task<Reacquisition> reacquireDirectDownload(qint64 downloadId) override;

private:
    Services m_services;
    QMetaObject::Connection m_unlocks;
};

} // namespace korvel::vault
