/*
 * Builds the vault's storage side from the app's path service, database, credential store and
 * clock: paths and keys, then the repositories, and on top of them the moves, admission, cleanup
 * and reconciliation. Each factory pulls what it needs from other providers through the ref, so
 * these links must stay free of loops. The last provider, in the outer namespace, hands the
 * download store its hooks into the vault.
 */
#include "features/vault/wiring/vault_store_providers.h"

#include "core/ui/app_image_cache.h"
#include "core/config/brand_config.h"
#include "core/database/database_provider.h"
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/vault/data/store_vault_admission.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/data/vault_direct_downloads.h"
#include "features/vault/data/vault_key_service.h"
#include "features/vault/data/vault_move_service.h"
#include "features/vault/data/vault_path_resolver.h"
#include "features/vault/data/vault_reconciliation_service.h"
#include "features/vault/data/vault_repository.h"

#include <QDir>

namespace korvel::vault {

// Only works out a path; it creates no folder. With the temporary directory /tmp and a brand name
// of demo, the result is /tmp/demo_downloads. The reset, the cleanup and the reconciliation all
// use it, so a change here moves the workspace for them together.
QString vaultDownloadWorkspaceRoot(ProviderRef& ref) {
    return QDir(ref.watch(pathServiceProvider).temporaryDirectory())
        .filePath(brandName(BrandConfig::current().brand()) + QStringLiteral("_downloads"));
}

const Provider<VaultPathResolver> vaultPathsProvider(QStringLiteral("vaultPathsProvider"), [](ProviderRef& ref) {
    return VaultPathResolver::forAppSupport(ref.watch(pathServiceProvider));
});

const Provider<VaultKeyService> vaultKeyServiceProvider(QStringLiteral("vaultKeyServiceProvider"), [](ProviderRef& ref) {
    // The adapter lets the key service use the app's credential store as its device secret store.
    return std::make_shared<VaultKeyService>(
        ref.watchShared(vaultPathsProvider),
        std::make_shared<CredentialVaultDeviceSecretStore>(ref.watchShared(secureCredentialStoreProvider)),
        ref.readShared(clockProvider));
});

const Provider<VaultRepository> vaultRepositoryProvider(QStringLiteral("vaultRepositoryProvider"), [](ProviderRef& ref) {
    return std::make_shared<VaultRepository>(ref.watchShared(databaseProvider));
});

const Provider<VaultCapacityRepository>
    vaultCapacityRepositoryProvider(QStringLiteral("vaultCapacityRepositoryProvider"), [](ProviderRef& ref) {
        return std::make_shared<VaultCapacityRepository>(ref.watchShared(databaseProvider));
    });

const Provider<VaultMoveService> vaultMoveServiceProvider(QStringLiteral("vaultMoveServiceProvider"), [](ProviderRef& ref) {
    VaultMoveService::Deps deps;
    deps.database = ref.watchShared(databaseProvider);
    deps.repository = ref.watchShared(vaultRepositoryProvider);
    deps.capacity = ref.watchShared(vaultCapacityRepositoryProvider);
    deps.paths = ref.watchShared(vaultPathsProvider);
    // As a hook, this spares the move service any knowledge of the image cache. The cache is
    // looked up at each call, not when the service is built.
    deps.forgetImage = [](QString url) { AppImageCache::manager().forget(QUrl(url)); };
    return std::make_shared<VaultMoveService>(std::move(deps));
});

const Provider<VaultDirectDownloadAdmission>
    vaultDirectDownloadAdmissionProvider(QStringLiteral("vaultDirectDownloadAdmissionProvider"), [](ProviderRef& ref) {
        return std::make_shared<VaultDirectDownloadAdmission>(ref.watchShared(vaultCapacityRepositoryProvider),
                                                              ref.watchShared(vaultPathsProvider));
    });

const Provider<VaultDirectDownloadCleanupService>
    vaultDirectDownloadCleanupProvider(QStringLiteral("vaultDirectDownloadCleanupProvider"), [](ProviderRef& ref) {
        return std::make_shared<VaultDirectDownloadCleanupService>(ref.watchShared(databaseProvider),
                                                                   ref.watchShared(vaultCapacityRepositoryProvider),
                                                                   ref.watchShared(vaultPathsProvider),
                                                                   vaultDownloadWorkspaceRoot(ref));
    });

const Provider<VaultReconciliationService>
    vaultReconciliationServiceProvider(QStringLiteral("vaultReconciliationServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<VaultReconciliationService>(
            ref.watchShared(databaseProvider), ref.watchShared(vaultRepositoryProvider),
            ref.watchShared(vaultCapacityRepositoryProvider), ref.watchShared(vaultPathsProvider),
            vaultDownloadWorkspaceRoot(ref));
    });

} // namespace korvel::vault

namespace korvel {

const Provider<DownloadVaultRules> downloadVaultRulesProvider(QStringLiteral("downloadVaultRulesProvider"), [](ProviderRef& ref) {
    DownloadVaultRules rules;
    rules.admission = std::make_shared<vault::StoreVaultAdmission>(ref.watchShared(vault::vaultDirectDownloadAdmissionProvider));
    // Unlike the admission above, which the rules keep alive, the cleanup is held weakly: the
    // rules do not prolong its life, and a call made after it is gone answers false.
    const std::weak_ptr<vault::VaultDirectDownloadCleanupService> cleanup = ref.watchShared(vault::vaultDirectDownloadCleanupProvider);
    rules.releaseAfterFinalStop = [cleanup](qint64 downloadId) -> QCoro::Task<bool> {
        // The locked pointer lives in the coroutine, so the service cannot go away while it is
        // awaited, and the lambda's own capture is not read after the wait.
        const auto service = cleanup.lock();
        if (!service)
            co_return false;
        co_return co_await service->releaseAfterFinalStop(downloadId);
    };
    return rules;
});

} // namespace korvel
