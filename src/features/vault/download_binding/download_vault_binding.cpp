#include "features/vault/download_binding/download_vault_binding.h"

#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/vault/data/vault_direct_downloads.h"
#include "features/vault/download_binding/vault_download_port.h"
#include "features/vault/presentation/vault_notifier.h"
#include "features/vault/presentation/vault_providers.h"

namespace korvel {

namespace {

// The store's interface over the vault's admission.
class StoreVaultAdmission final : public VaultDirectDownloadAdmission {
public:
    explicit StoreVaultAdmission(std::shared_ptr<vault::VaultDirectDownloadAdmission> rules)
        : m_rules(std::move(rules)) {}
    QCoro::Task<> validate(std::optional<QString> reservationId, QString savePath) override {
        const auto rules = m_rules;
        co_await rules->validate(reservationId, savePath);
    }
    QCoro::Task<> validateBound(qint64 downloadId, QString savePath) override {
        const auto rules = m_rules;
        co_await rules->validateBound(downloadId, savePath);
    }
    QCoro::Task<bool> hasDirectBinding(qint64 downloadId) override {
        const auto rules = m_rules;
        co_return co_await rules->hasDirectBinding(downloadId);
    }

private:
    std::shared_ptr<vault::VaultDirectDownloadAdmission> m_rules;
};

} // namespace

std::vector<ProviderOverride> downloadVaultOverrides() {
    std::vector<ProviderOverride> overrides;
    overrides.push_back(downloadVaultRulesProvider.overrideWith([](ProviderRef& ref) {
        DownloadVaultRules rules;
        rules.admission = std::make_shared<StoreVaultAdmission>(ref.watchShared(vault::vaultDirectDownloadAdmissionProvider));
        const std::weak_ptr<vault::VaultDirectDownloadCleanupService> cleanup = ref.watchShared(vault::vaultDirectDownloadCleanupProvider);
        rules.releaseAfterFinalStop = [cleanup](qint64 downloadId) -> QCoro::Task<bool> {
            const auto service = cleanup.lock();
            if (!service)
                co_return false;
            co_return co_await service->releaseAfterFinalStop(downloadId);
        };
        return rules;
    }));
    overrides.push_back(downloadVaultProvider.overrideWith([](ProviderRef& ref) {
        vault::VaultDownloadPort::Services services;
        services.notifier = ref.watchShared(vault::vaultNotifierProvider);
        services.paths = ref.watchShared(vault::vaultPathsProvider);
        services.moves = ref.watchShared(vault::vaultMoveServiceProvider);
        services.cleanup = ref.watchShared(vault::vaultDirectDownloadCleanupProvider);
        services.capacity = ref.watchShared(vault::vaultCapacityRepositoryProvider);
        return std::make_shared<std::shared_ptr<DownloadVaultPort>>(std::make_shared<vault::VaultDownloadPort>(std::move(services)));
    }));
    return overrides;
}

} // namespace korvel
