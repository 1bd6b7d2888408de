#pragma once

#include "core/providers/provider.h"
#include "features/vault/domain/vault_download_outputs.h"

#include <functional>
#include <memory>

namespace korvel::vault {

class VaultCapacityRepository;
class VaultDialogs;
class VaultNotifier;
class VaultPathResolver;

// The vault's side of a start into it: the setup or unlock dialog when the
// vault needs one, then one direct reservation per output.
class DialogVaultDownloadOutputs final : public VaultDownloadOutputs {
public:
    struct Deps {
        std::shared_ptr<VaultNotifier> notifier;
        // Made when a start asks, over the window as it is then.
        std::function<std::shared_ptr<VaultDialogs>()> dialogs;
        std::shared_ptr<VaultCapacityRepository> capacity;
        std::shared_ptr<const VaultPathResolver> paths;
    };

    explicit DialogVaultDownloadOutputs(Deps deps);
    QCoro::Task<VaultOutputReservation> reserve(int count, QString leaseId) override;
    QCoro::Task<> releaseUnused(QList<VaultOutputFolder> unused) override;

private:
    Deps m_deps;
};

extern const Provider<VaultDownloadOutputs> vaultDownloadOutputsProvider;

} // namespace korvel::vault
