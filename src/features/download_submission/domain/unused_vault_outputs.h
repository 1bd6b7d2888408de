#pragma once

#include "core/utils/async/detach.h"
#include "features/vault/domain/vault_download_outputs.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace korvel {

// Vault inbox folders reserved for a start that has no row bound to them
// yet: given back when the holder goes without one having taken them.
struct UnusedVaultOutputs {
    std::shared_ptr<VaultDownloadOutputs> vault;
    QList<VaultOutputFolder> outputs;
    // The owner may be gone by the time the holder's frame ends.
    QPointer<const QObject> context;

    UnusedVaultOutputs(std::shared_ptr<VaultDownloadOutputs> to, QList<VaultOutputFolder> held, const QObject* owner)
        : vault(std::move(to))
        , outputs(std::move(held))
        , context(owner) {}
    UnusedVaultOutputs(const UnusedVaultOutputs&) = delete;
    UnusedVaultOutputs& operator=(const UnusedVaultOutputs&) = delete;
    ~UnusedVaultOutputs() {
        if (!outputs.isEmpty() && vault)
            detach(vault->releaseUnused(outputs), context.data());
    }
    std::optional<VaultOutputFolder> take() {
        if (outputs.isEmpty())
            return std::nullopt;
        return outputs.takeFirst();
    }
    // The first `count` folders, which the caller now answers for.
    QList<VaultOutputFolder> take(int count) {
        QList<VaultOutputFolder> taken = outputs.mid(0, count);
        outputs.remove(0, taken.size());
        return taken;
    }
};

} // namespace korvel
