#include "features/vault/download_binding/download_vault_binding.h"

#include "core/providers/provider_container.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_vault_reservations.h"
#include "features/download_runtime/data/download_store/sealed_browser_requests.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/browser/data/browser_direct_request_vault.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/vault/data/vault_direct_downloads.h"
#include "features/vault/data/vault_queries.h"
#include "features/vault/data/vault_reset_coordinator.h"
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

// The vault's capacity reservations in a reserved insert and in the file operations.
class VaultSqlReservations final : public DownloadVaultReservations, public VaultReservationCheck {
public:
    void claim(DatabaseSession& session, const QString& reservationId) override {
        VaultSql::claimDirectDownloadReservation(session, reservationId);
    }
    bool bind(DatabaseSession& session, const QString& reservationId, qint64 downloadId) override {
        return VaultSql::bindVaultCapacityReservation(session, reservationId, downloadId) == 1;
    }
    void recurrenceRuleChanged(DatabaseSession& session, qint64 downloadId, bool ruleCleared) override {
        VaultSql::recurrenceRuleChanged(session, downloadId, ruleCleared);
    }
    bool holds(DatabaseSession& session, qint64 downloadId) override {
        return VaultSql::getVaultCapacityReservationByDownloadId(session, downloadId).has_value();
    }
};

// A reset's stops go through the downloads' own cancel; the browser
// secrets kept for a download go with it. The downloads are reached only
// when a reset runs, so a start without one never builds them for it.
class DownloadsVaultResetCleanup final : public vault::VaultResetCleanup {
public:
    explicit DownloadsVaultResetCleanup(ProviderContainer& container)
        : m_container(container) {}
    QCoro::Task<bool> stopDownload(qint64 downloadId) override {
        const auto control = m_container.readShared(downloadControlOperationsProvider);
        const auto stopped = co_await control->cancelDownload(downloadId);
        co_return stopped.isSuccess();
    }
    QCoro::Task<bool> forgetDirectRequest(qint64 downloadId) override {
        const auto requests = m_container.readShared(sealedBrowserRequestsProvider);
        co_return co_await requests->deleteForVaultReset(downloadId);
    }
    QCoro::Task<bool> forgetSessionCookies(QString intentId) override {
        const auto cookies = m_container.read(browserSessionCookieVaultProvider);
        co_return co_await cookies->deleteForVaultReset(intentId);
    }

private:
    ProviderContainer& m_container;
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
    const auto reservations = std::make_shared<VaultSqlReservations>();
    overrides.push_back(downloadVaultReservationsProvider.overrideWithShared(reservations));
    overrides.push_back(vaultReservationCheckProvider.overrideWithShared(reservations));
    overrides.push_back(downloadVaultProvider.overrideWith([](ProviderRef& ref) {
        vault::VaultDownloadPort::Services services;
        services.notifier = ref.watchShared(vault::vaultNotifierProvider);
        services.paths = ref.watchShared(vault::vaultPathsProvider);
        services.moves = ref.watchShared(vault::vaultMoveServiceProvider);
        services.cleanup = ref.watchShared(vault::vaultDirectDownloadCleanupProvider);
        services.capacity = ref.watchShared(vault::vaultCapacityRepositoryProvider);
        return std::make_shared<std::shared_ptr<DownloadVaultPort>>(std::make_shared<vault::VaultDownloadPort>(std::move(services)));
    }));
    overrides.push_back(vault::vaultResetCleanupProvider.overrideWith([](ProviderRef& ref) -> std::shared_ptr<vault::VaultResetCleanup> {
        return std::make_shared<DownloadsVaultResetCleanup>(ref.container());
    }));
    return overrides;
}

} // namespace korvel
