#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

class DownloadVaultPort;
class VaultStartGate;

// Downloads saved into the vault's inbox: they start only while the vault is
// unlocked (the container's gate decides), move into it when they complete,
// and give their reservation back when they stop for good. Without a vault
// no download goes to one.
class VaultRouting final : public QObject {
    Q_OBJECT

public:
    // `gate` answers for the same vault.
    VaultRouting(std::shared_ptr<DownloadVaultPort> vault, std::shared_ptr<VaultStartGate> gate, RuntimeLog log,
                 QObject* parent = nullptr);

    bool goesToVault(const DownloadEntity& row) const;
    // Keeps an unlocked vault from locking itself while its download runs.
    void keepAwake();
    // Whether the row may start now; a daemon-owned inbox row never does.
    QCoro::Task<bool> allowsDispatch(DownloadEntity row, bool daemonOwned = false);
    QCoro::Task<> ingestCompleted(DownloadEntity row);
    QCoro::Task<> releaseFinalFailed(qint64 id);
    // No more unlock news, and running checks refuse from their next step.
    void stop();

Q_SIGNALS:
    // The vault's unlock counter took a new value: waiting rows may start.
    void unlockChanged();

private:
    void onUnlockSignal(int value);

    std::shared_ptr<DownloadVaultPort> m_vault;
    std::shared_ptr<VaultStartGate> m_gate;
    RuntimeLog m_log;
    LifetimeScope m_life;
    std::optional<int> m_lastUnlockSignal;
};

} // namespace korvel
