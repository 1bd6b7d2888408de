/*
 * Moves a vault notifier through setup, unlock and lock on a clock and timers that the tests
 * advance by hand, so lockouts and idle limits pass without real waiting. Each case builds its own
 * fixture and configures it when a secret should already exist. Calls that return a task are
 * awaited with waitTask, while work that may still be running after that, such as draining the
 * inbox or clearing temporary files, is polled with the QTRY macros.
 */
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/data/vault_move_service.h"
#include "features/vault/data/vault_repository.h"
#include "features/vault/presentation/vault_notifier.h"
#include "support/manual_clock.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "vault_notifier_fixture.h"
#include "vault_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::vault;
using namespace korvel::test;

class TstVaultNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStates() {
        VaultNotifierFixture fresh;
        QCOMPARE(fresh.notifier()->state(), VaultState::of(VaultState::Kind::setupRequired));
        VaultNotifierFixture configured;
        configured.configure();
        QCOMPARE(configured.notifier()->state(), VaultState::locked());
        VaultNotifierFixture broken;
        broken.configure();
        // Set before notifier() is first called, because the failure is expected in the state the
        // notifier starts with.
        broken.maintenanceFails = true;
        QCOMPARE(broken.notifier()->state(), VaultState::locked(QStringLiteral("service_unavailable")));
    }

    void unlockOutcomesAndTheSignal() {
        VaultNotifierFixture f;
        f.configure();
        const auto notifier = f.notifier();
        QSignalSpy unlocks(notifier.get(), &VaultNotifier::unlockSignalChanged);
        for (int i = 0; i < 3; ++i) {
            waitTask(notifier->unlock(typedSecret(QStringLiteral("wrong"))));
            QCOMPARE(notifier->state(), VaultState::locked(QStringLiteral("wrong_secret")));
        }
        // After three misses even the correct secret is refused: the state carries 3 and no
        // wrong_secret code, and the unlock counter stays 0 until the clock has moved on.
        waitTask(notifier->unlock(typedSecret(QStringLiteral("correct horse"))));
        QCOMPARE(notifier->state(), VaultState::locked(std::nullopt, 3));
        QCOMPARE(notifier->unlockSignal(), 0);
        f.clock->advance(std::chrono::seconds(2));
        waitTask(notifier->unlock(typedSecret(QStringLiteral("correct horse"))));
        QVERIFY(notifier->isUnlocked());
        QCOMPARE(notifier->state().masterKey, f.keys->masterKey());
        QCOMPARE(notifier->unlockSignal(), 1);
        // Five attempts give one emission, for the one that succeeded, and its argument is the new
        // counter value.
        QCOMPARE(unlocks.size(), 1);
        QCOMPARE(unlocks.first().first().toInt(), 1);
    }

    void setupUnlocks() {
        // There is no configure() here: setup itself takes the PIN, opens the vault and counts as
        // one unlock.
        VaultNotifierFixture f;
        const auto notifier = f.notifier();
        const VaultSetupResult result = waitTask(notifier->setup(VaultUnlockMode::pin, typedSecret(QStringLiteral("1234"))));
        QVERIFY(!result.recoveryCode.isEmpty());
        QVERIFY(notifier->isUnlocked());
        QCOMPARE(notifier->unlockSignal(), 1);
    }

    void theIdleLockFollowsTheLastTouch() {
        VaultNotifierFixture f;
        f.configure();
        const auto notifier = f.notifier();
        waitTask(notifier->unlock(typedSecret(QStringLiteral("correct horse"))));
        // Holding the shared key past the lock shows that its bytes are emptied. If locking merely
        // dropped its own pointer, this copy would still be 32 bytes long.
        const std::shared_ptr<const SecretBytes> key = notifier->state().masterKey;
        QVERIFY(key && key->size() == 32);
        writeFile(f.vault.paths->tmpDir() + QStringLiteral("/left.vlt.tmp"), "partial");
        // Touches at 200 s and 400 s: still open at 699 s, locked at 700 s.
        f.timers->advance(std::chrono::seconds(200));
        notifier->touch();
        f.timers->advance(std::chrono::seconds(200));
        notifier->touch();
        // Each touch restarts a 300 s countdown, so the one at 400 s moves the limit to 700 s.
        // Without any touch the vault would have locked at 300 s.
        f.timers->advance(std::chrono::seconds(299));
        QVERIFY(notifier->isUnlocked());
        f.timers->advance(std::chrono::seconds(1));
        QTRY_COMPARE(notifier->state(), VaultState::locked());
        QVERIFY(key->isEmpty());
        QTRY_VERIFY(QDir(f.vault.paths->tmpDir()).isEmpty());
        // A locked vault is not kept awake.
        notifier->touch();
        // The touch after the lock must not start a new countdown, so no timer may be left
        // waiting.
        QCOMPARE(f.timers->pendingCount(), size_t(0));
    }

    void anUnlockDrainsTheInbox() {
        VaultNotifierFixture f;
        f.configure();
        const auto token = waitTask(f.capacity->tryReserveDirect({{QStringLiteral("c"), QStringLiteral("l")}})).tokens.first();
        const QString inbox = f.vault.paths->reservationInboxDir(token.reservationId);
        writeFile(inbox + QStringLiteral("/clip.mp4"), "media");
        const qint64 inside = f.vault.insertDownload(inbox, QStringLiteral("clip.mp4"));
        // There is no WHERE clause, which works because the reservation made above is the only
        // row.
        f.vault.exec(QStringLiteral("UPDATE vault_capacity_reservations SET download_id = ?1"), {inside});
        const QString outsideFolder = f.vault.path(QStringLiteral("Downloads"));
        writeFile(outsideFolder + QStringLiteral("/other.mp4"), "media");
        const qint64 outside = f.vault.insertDownload(outsideFolder, QStringLiteral("other.mp4"));

        // The bound media file and the ordinary one are both in place before the unlock, which
        // must take in the first and leave the second alone.
        const auto notifier = f.notifier();
        waitTask(notifier->unlock(typedSecret(QStringLiteral("correct horse"))));
        QTRY_COMPARE(f.vault.integer(QStringLiteral("SELECT is_vaulted FROM downloads WHERE id = ?1"), {inside}), 1);
        QTRY_VERIFY(!QFileInfo::exists(inbox));
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT is_vaulted FROM downloads WHERE id = ?1"), {outside}), 0);
        QVERIFY(QFileInfo::exists(outsideFolder + QStringLiteral("/other.mp4")));
    }
};

KORVEL_TEST_CLASS(TstVaultNotifier);
#include "tst_vault_notifier.moc"
