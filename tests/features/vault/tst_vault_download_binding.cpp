#include "core/database/database_provider.h"
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/secret_storage/credential_store.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/download_vault_port.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/download_binding/download_vault_binding.h"
#include "features/vault/presentation/vault_notifier.h"
#include "features/vault/presentation/vault_providers.h"
#include "support/manual_clock.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "vault_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The process's credential store, in memory.
class BindingCredentials final : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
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

struct BindingFixture {
    VaultFixture vault;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<ProviderContainer> container;

    BindingFixture() {
        std::vector<ProviderOverride> overrides = downloadVaultOverrides();
        overrides.push_back(databaseProvider.overrideWithShared(vault.db));
        overrides.push_back(timerSourceProvider.overrideWithShared(std::make_shared<ManualTimerSource>(clock)));
        overrides.push_back(clockProvider.overrideWithShared(std::shared_ptr<Clock>(clock)));
        overrides.push_back(pathServiceProvider.overrideWithShared(std::shared_ptr<PathService>(
            std::make_shared<FixedPathService>(vault.path(QStringLiteral("support")), vault.path(QStringLiteral("cache"))))));
        overrides.push_back(secureCredentialStoreProvider.overrideWithShared(
            std::shared_ptr<CredentialStore>(std::make_shared<BindingCredentials>())));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    vault::VaultCapacityToken reserve(const QString& command) {
        const auto capacity = container->readShared(vault::vaultCapacityRepositoryProvider);
        return waitTask(capacity->tryReserveDirect({{command, QStringLiteral("batch")}})).tokens.first();
    }
    QString inboxOf(const vault::VaultCapacityToken& token) {
        return container->read(vault::vaultPathsProvider).reservationInboxDir(token.reservationId);
    }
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
        return vault.text(QStringLiteral("SELECT phase FROM vault_capacity_reservations WHERE id = ?1"), {token.reservationId});
    }
};

} // namespace

class TstVaultDownloadBinding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void downloadsIntoTheInboxNeedTheirOwnReservation() {
        BindingFixture f;
        const auto token = f.reserve(QStringLiteral("one"));
        const auto other = f.reserve(QStringLiteral("two"));
        QCOMPARE(f.refusal(f.create(f.inboxOf(token), std::nullopt)), QStringLiteral("vault_reservation_required"));
        QCOMPARE(f.refusal(f.create(f.inboxOf(other), token.reservationId)), QStringLiteral("vault_reservation_path_invalid"));
        QCOMPARE(f.refusal(f.create(f.vault.path(QStringLiteral("Downloads")), token.reservationId)),
                 QStringLiteral("vault_reservation_destination_mismatch"));
        const Result<DownloadEntity> created = f.create(f.inboxOf(token), token.reservationId);
        QVERIFY(created.isSuccess());
        const qint64 id = created.dataOrNull()->id;
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT download_id FROM vault_capacity_reservations WHERE id = ?1"),
                                 {token.reservationId}),
                 id);
        QCOMPARE(f.refusal(f.create(f.inboxOf(token), token.reservationId)), QStringLiteral("vault_reservation_invalid"));
    }

    void theNotifiersPortMovesAndReleases() {
        BindingFixture f;
        const std::shared_ptr<DownloadVaultPort> port = f.container->read(downloadVaultProvider);
        QVERIFY(port);
        const auto notifier = f.container->readShared(vault::vaultNotifierProvider);
        QTRY_VERIFY(notifier->state().kind == vault::VaultState::Kind::setupRequired);
        QSignalSpy unlocks(port.get(), &DownloadVaultPort::unlockSignalChanged);
        waitTask(notifier->setup(vault::VaultUnlockMode::passphrase, typedSecret(QStringLiteral("correct horse"))));
        QVERIFY(port->isUnlocked());
        QCOMPARE(unlocks.size(), 1);

        const auto moved = f.reserve(QStringLiteral("moved"));
        const qint64 movedId = f.create(f.inboxOf(moved), moved.reservationId).dataOrNull()->id;
        QVERIFY(waitTask(port->isInboxPath(f.inboxOf(moved))));
        QVERIFY(!waitTask(port->isInboxPath(f.vault.path(QStringLiteral("Downloads")))));
        QVERIFY(waitTask(port->directDownloadReservation(movedId)) == DownloadVaultPort::ReservationPhase::reserved);
        writeFile(f.inboxOf(moved) + QStringLiteral("/clip.mp4"), "media");
        f.vault.exec(QStringLiteral("UPDATE downloads SET status = 'completed' WHERE id = ?1"), {movedId});
        int progress = 0;
        const DownloadVaultPort::Move move = waitTask(port->moveToVault(movedId, [&progress] { ++progress; }));
        QVERIFY(move.outcome == DownloadVaultPort::MoveOutcome::moved);
        QCOMPARE(progress, 1);
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT is_vaulted FROM downloads WHERE id = ?1"), {movedId}), 1);
        QVERIFY(!QFileInfo::exists(f.inboxOf(moved)));

        // A failed direct download gives its reservation back, and a user retry takes it again.
        const auto failed = f.reserve(QStringLiteral("failed"));
        const qint64 failedId = f.create(f.inboxOf(failed), failed.reservationId).dataOrNull()->id;
        f.vault.exec(QStringLiteral("UPDATE downloads SET status = 'failed' WHERE id = ?1"), {failedId});
        QVERIFY(waitTask(f.container->read(downloadVaultRulesProvider).releaseAfterFinalStop(failedId)));
        QCOMPARE(f.phaseOf(failed), QStringLiteral("released"));
        QVERIFY(waitTask(port->directDownloadReservation(failedId)) == DownloadVaultPort::ReservationPhase::released);
        QVERIFY(waitTask(port->reacquireDirectDownload(failedId)).outcome == DownloadVaultPort::ReacquireOutcome::granted);
        QCOMPARE(f.phaseOf(failed), QStringLiteral("reserved"));

        // A locked vault moves nothing.
        waitTask(notifier->lock());
        QVERIFY(!port->isUnlocked());
        QCOMPARE(waitTask(port->moveToVault(failedId, {})).failureCode, QStringLiteral("vault_locked"));
    }
};

KORVEL_TEST_CLASS(TstVaultDownloadBinding);
#include "tst_vault_download_binding.moc"
