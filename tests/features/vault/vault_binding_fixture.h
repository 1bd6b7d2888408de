/*
 * Lets tests drive the link between a vault capacity reservation and the download created under
 * it. A test takes a token from reserve(), passes its reservation id and the folder from inboxOf()
 * to create(), and then reads the message through refusal() or the stored phase through phaseOf().
 * The container works on the same AppDatabase the fixture opened, so plain SQL and the
 * repositories see the same rows.
 */
#pragma once

#include "core/database/database_provider.h"
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/secret_storage/credential_store.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/wiring/vault_providers.h"
#include "features/vault/wiring/vault_store_providers.h"
#include "support/manual_clock.h"
#include "support/test_files.h"
#include "vault_test_support.h"

#include <QMap>

namespace korvel::test {

// The process's credential store, in memory.
class BindingCredentials final : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // Asked first so that a stored empty text is told apart from a key that was never written.
        if (!m_values.contains(key))
            co_return std::nullopt;
        co_return m_values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        m_values.remove(key);
        co_return;
    }

private:
    QMap<QString, QString> m_values;
};

// The production providers of the download store and the vault over a real
// database file and vault folder, on manual time.
struct BindingFixture {
    // Declared first and so destroyed last: the container below lets go of its share of the
    // database before the VaultFixture destructor waits for that.
    VaultFixture vault;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<ProviderContainer> container;

    BindingFixture() {
        // The overrides are complete before the container is made, so no provider can be built
        // with its production value first.
        std::vector<ProviderOverride> overrides;
        overrides.push_back(databaseProvider.overrideWithShared(vault.db));
        // Timers and clockProvider share one ManualClock, so advancing it moves the current time
        // and the timers together.
        overrides.push_back(timerSourceProvider.overrideWithShared(std::make_shared<ManualTimerSource>(clock)));
        overrides.push_back(clockProvider.overrideWithShared(std::shared_ptr<Clock>(clock)));
        // The support folder is the one in which VaultFixture places its own Vault folder.
        overrides.push_back(pathServiceProvider.overrideWithShared(std::shared_ptr<PathService>(
            std::make_shared<FixedPathService>(vault.path(QStringLiteral("support")), vault.path(QStringLiteral("cache"))))));
        overrides.push_back(secureCredentialStoreProvider.overrideWithShared(
            std::shared_ptr<CredentialStore>(std::make_shared<BindingCredentials>())));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    vault::VaultCapacityToken reserve(const QString& command) {
        const auto capacity = container->readShared(vault::vaultCapacityRepositoryProvider);
        // Asks for a single reservation and takes its token. first() needs a non-empty list, so
        // this helper fits only requests that are granted. The batch name is the same on each
        // call; only the command differs.
        return waitTask(capacity->tryReserveDirect({{command, QStringLiteral("batch")}})).tokens.first();
    }
    QString inboxOf(const vault::VaultCapacityToken& token) {
        return container->read(vault::vaultPathsProvider).reservationInboxDir(token.reservationId);
    }
    // Save path and reservation are separate arguments, so a test can also pair a reservation with
    // a folder that is not its inbox. Without a reservation the download is an ordinary one.
    Result<DownloadEntity> create(const QString& savePath, std::optional<QString> reservation) {
        NewDownload download;
        download.url = QStringLiteral("http://127.0.0.1/clip.mp4");
        download.filename = QStringLiteral("clip.mp4");
        download.savePath = savePath;
        download.platform = QStringLiteral("unknown");
        download.downloadMethod = QStringLiteral("direct");
        download.vaultReservationId = std::move(reservation);
        return waitTask(container->readShared(downloadRepositoryProvider)->createDownload(download));
    }
    QString refusal(const Result<DownloadEntity>& result) {
        try {
            std::rethrow_exception(result.exceptionOrNull());
        } catch (const AppException& e) {
            return e.message();
        } catch (...) {
        }
        return QStringLiteral("created");
    }
    QString phaseOf(const vault::VaultCapacityToken& token) {
        // Reads the table directly, so the check does not depend on the repository under test.
        return vault.text(QStringLiteral("SELECT phase FROM vault_capacity_reservations WHERE id = ?1"), {token.reservationId});
    }
};

} // namespace korvel::test
