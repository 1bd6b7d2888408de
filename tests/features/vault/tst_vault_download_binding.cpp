/*
 * Checks how downloads are tied to vault reservations, from the creation of a download to its move
 * into the vault. The binding fixture supplies a container, a database and helpers that reserve
 * space and create downloads; the notifier, the port and the maintenance are read from that one
 * container and so share their state. No download engine runs here, so the tests write files and
 * set the status column themselves. The notifier must have finished its first check before setup
 * is called on it.
 */
#include "features/download_runtime/domain/runtime/download_vault_port.h"
#include "features/vault/data/vault_startup_maintenance.h"
#include "features/vault/presentation/vault_notifier.h"
#include "features/vault/wiring/vault_store_providers.h"
#include "support/app_log_capture.h"
#include "support/test_registry.h"
#include "vault_binding_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

class TstVaultDownloadBinding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void downloadsIntoTheInboxNeedTheirOwnReservation() {
        BindingFixture f;
        const auto token = f.reserve(QStringLiteral("one"));
        const auto other = f.reserve(QStringLiteral("two"));
        // Three refusals, each with its own code: an inbox folder without a reservation, the
        // folder of another reservation, and a reservation used for a folder outside the inbox.
        // None of them uses up the reservation, which the next create still takes.
        QCOMPARE(f.refusal(f.create(f.inboxOf(token), std::nullopt)), QStringLiteral("vault_reservation_required"));
        QCOMPARE(f.refusal(f.create(f.inboxOf(other), token.reservationId)), QStringLiteral("vault_reservation_path_invalid"));
        QCOMPARE(f.refusal(f.create(f.vault.path(QStringLiteral("Downloads")), token.reservationId)),
                 QStringLiteral("vault_reservation_destination_mismatch"));
        const Result<DownloadEntity> created = f.create(f.inboxOf(token), token.reservationId);
        QVERIFY(created.isSuccess());
        const qint64 id = created.dataOrNull()->id;
        // Creating the download writes its id into the reservation's row. That binding is what
        // makes the second create with the same reservation fail.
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
        // The notifier looks at the vault asynchronously. Setup waits until it has found that none
        // is configured.
        QTRY_VERIFY(notifier->state().kind == vault::VaultState::Kind::setupRequired);
        // The spy is in place before setup, so the single change from locked to unlocked is
        // counted.
        QSignalSpy unlocks(port.get(), &DownloadVaultPort::unlockSignalChanged);
        waitTask(notifier->setup(vault::VaultUnlockMode::passphrase, typedSecret(QStringLiteral("correct horse"))));
        QVERIFY(port->isUnlocked());
        QCOMPARE(unlocks.size(), 1);

        const auto moved = f.reserve(QStringLiteral("moved"));
        const qint64 movedId = f.create(f.inboxOf(moved), moved.reservationId).dataOrNull()->id;
        QVERIFY(waitTask(port->isInboxPath(f.inboxOf(moved))));
        QVERIFY(!waitTask(port->isInboxPath(f.vault.path(QStringLiteral("Downloads")))));
        QVERIFY(waitTask(port->directDownloadReservation(movedId)) == DownloadVaultPort::ReservationPhase::reserved);
        // The file and the completed status stand in for a finished download, which is what
        // moveToVault is given here.
        writeFile(f.inboxOf(moved) + QStringLiteral("/clip.mp4"), "media");
        f.vault.exec(QStringLiteral("UPDATE downloads SET status = 'completed' WHERE id = ?1"), {movedId});
        int progress = 0;
        const DownloadVaultPort::Move move = waitTask(port->moveToVault(movedId, [&progress] { ++progress; }));
        QVERIFY(move.outcome == DownloadVaultPort::MoveOutcome::moved);
        // One file was moved, and the progress callback ran once for it.
        QCOMPARE(progress, 1);
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT is_vaulted FROM downloads WHERE id = ?1"), {movedId}), 1);
        // After the move the plain file is gone together with its reservation folder.
        QVERIFY(!QFileInfo::exists(f.inboxOf(moved)));

        // A failed direct download gives its reservation back, and a user retry takes it again.
        const auto failed = f.reserve(QStringLiteral("failed"));
        const qint64 failedId = f.create(f.inboxOf(failed), failed.reservationId).dataOrNull()->id;
        f.vault.exec(QStringLiteral("UPDATE downloads SET status = 'failed' WHERE id = ?1"), {failedId});
        // The phase is read both from the row and through the port, so the two views must agree.
        // Here it goes from reserved to released and, after reacquiring, back to reserved.
        QVERIFY(waitTask(f.container->read(downloadVaultRulesProvider).releaseAfterFinalStop(failedId)));
        QCOMPARE(f.phaseOf(failed), QStringLiteral("released"));
        QVERIFY(waitTask(port->directDownloadReservation(failedId)) == DownloadVaultPort::ReservationPhase::released);
        QVERIFY(waitTask(port->reacquireDirectDownload(failedId)).outcome == DownloadVaultPort::ReacquireOutcome::granted);
        QCOMPARE(f.phaseOf(failed), QStringLiteral("reserved"));

        // A locked vault moves nothing.
        waitTask(notifier->lock());
        QVERIFY(!port->isUnlocked());
        // This download is not completed either, yet the code names the lock.
        QCOMPARE(waitTask(port->moveToVault(failedId, {})).failureCode, QStringLiteral("vault_locked"));
    }

    // A start-up maintenance that fails (a row saved in the inbox itself,
    // which no reservation can own) ends instead of holding its readers:
    // the vault shows locked with "service_unavailable", and every reader of
    // the one run gets its code.
    void aFailedMaintenanceLocksTheVaultAndSaysWhy() {
        // The capture is created before the fixture so that it also holds what is logged while the
        // vault starts.
        AppLogCapture log;
        BindingFixture f;
        const QString inbox = f.container->read(vault::vaultPathsProvider).inboxDir();
        // The row has to be in the database before the notifier is first read, or the start-up run
        // could pass without meeting it.
        f.vault.insertDownload(inbox, QStringLiteral("clip.mp4"), QStringLiteral("downloading"));
        const auto notifier = f.container->readShared(vault::vaultNotifierProvider);
        QTRY_COMPARE(notifier->state(), vault::VaultState::locked(QStringLiteral("service_unavailable")));
        const auto maintenance = f.container->readShared(vault::vaultStartupMaintenanceProvider);
        // The completion is awaited twice on purpose. Both waits must fail with the same code, and
        // the single log line below shows that the work was not run again.
        QCOMPARE(vaultFailureCode(maintenance->completion()), QStringLiteral("legacy_vault_inbox_unadoptable"));
        QCOMPARE(vaultFailureCode(maintenance->completion()), QStringLiteral("legacy_vault_inbox_unadoptable"));
        QCOMPARE(log.text().count(QStringLiteral("cannot be adopted: legacy_vault_inbox_unadoptable")), 1);
    }
};

KORVEL_TEST_CLASS(TstVaultDownloadBinding);
#include "tst_vault_download_binding.moc"
